// The main window: the skinned frame around the portal's pages.
#pragma once

#include <string>

#include "platform/application.h"
#include "platform/container.h"
#include "platform/form.h"
#include "platform/graphic_control.h"
#include "platform/web_browser.h"

class TForm1 : public platform::Form {
 public:
  // Builds the window from its built-in layout; the panes come from `panes`.
  explicit TForm1(browser::PaneFactory& panes);
  // Builds it from another layout text (tests of broken layouts).
  TForm1(browser::PaneFactory& panes, std::string_view layout, const std::string& source);

  platform::Image* img_main;
  platform::Image* btn_close;
  platform::WebBrowser* w;
  platform::Label* url;
  platform::Image* b1;
  platform::Image* b2;
  platform::Label* nowstate;
  platform::Image* btn_show_zhuangbei;
  platform::Image* btn_shuaxin;
  platform::Image* btn_gororword;
  platform::Image* btn_goback;
  platform::Image* btn_gohome;
  platform::Image* b3;
  platform::Image* b4;
  platform::Image* b5;
  platform::Image* b6;
  platform::Image* b7;
  platform::Image* b8;
  platform::Panel* Panel1;
  platform::WebBrowser* w2;
  platform::Panel* p_right;
  platform::Image* right;
  platform::Image* btn_guanright;
  platform::Image* btn_zuixiaohua;
  platform::WebBrowser* w_company;
  platform::ApplicationEvents* ApplicationEvents1;
  platform::Panel* p_show;
  platform::WebBrowser* w_show;

  // Window frame.
  void img_mainMouseDown(platform::Component* sender, platform::MouseButton button,
                         platform::ShiftState shift, int x, int y);
  void btn_closeClick(platform::Component* sender);
  void btn_zuixiaohuaClick(platform::Component* sender);

  // Sections, toolbar and location label.
  void b1Click(platform::Component* sender);
  void b2Click(platform::Component* sender);
  void b3Click(platform::Component* sender);
  void b4Click(platform::Component* sender);
  void b5Click(platform::Component* sender);
  void b6Click(platform::Component* sender);
  void b7Click(platform::Component* sender);
  void b8Click(platform::Component* sender);
  void b1MouseMove(platform::Component* sender, platform::ShiftState shift, int x, int y);
  void b2MouseMove(platform::Component* sender, platform::ShiftState shift, int x, int y);
  void b3MouseMove(platform::Component* sender, platform::ShiftState shift, int x, int y);
  void b4MouseMove(platform::Component* sender, platform::ShiftState shift, int x, int y);
  void b5MouseMove(platform::Component* sender, platform::ShiftState shift, int x, int y);
  void b6MouseMove(platform::Component* sender, platform::ShiftState shift, int x, int y);
  void b7MouseMove(platform::Component* sender, platform::ShiftState shift, int x, int y);
  void b8MouseMove(platform::Component* sender, platform::ShiftState shift, int x, int y);
  void img_mainMouseMove(platform::Component* sender, platform::ShiftState shift, int x, int y);
  void btn_gohomeClick(platform::Component* sender);
  void btn_gobackClick(platform::Component* sender);
  void btn_gororwordClick(platform::Component* sender);
  void btn_shuaxinClick(platform::Component* sender);

  // Load status and pop-up capture.
  void wBeforeNavigate2(platform::Component* sender, browser::BeforeNavigateArgs& args);
  void wDownloadBegin(platform::Component* sender);
  void wDownloadComplete(platform::Component* sender);
  void wNavigateError(platform::Component* sender);
  void wNewWindow2(platform::Component* sender, browser::NewWindowArgs& args);
  void w2BeforeNavigate2(platform::Component* sender, browser::BeforeNavigateArgs& args);
  void w_showNewWindow2(platform::Component* sender, browser::NewWindowArgs& args);
  void w_companyNewWindow2(platform::Component* sender, browser::NewWindowArgs& args);

  // Showcase overlay and side panel.
  void FormShow(platform::Component* sender);
  void btn_guanrightClick(platform::Component* sender);
  void btn_show_zhuangbeiClick(platform::Component* sender);

  // Right-button guard.
  void ApplicationEvents1Message(const platform::Message& msg, bool& handled);

 private:
  platform::HandlerTable Handlers();
  void FindComponents();
  void TileClick(platform::Image* tile, const char* page);
};

// The main window, from its creation until the program ends.
extern TForm1* Form1;
// The caption of the section last opened by a tile; empty until then.
extern std::string CurrentSectionCaption;
// Hides the showcase overlay so that the main pane shows.
void HideShowcase();

// The program's own texts.
namespace texts {
inline constexpr const char* kApplicationTitle = "Velmaro资源平台";
inline constexpr const char* kLoading = "状态：正在加载...";
inline constexpr const char* kLoaded = "状态：加载完成！";
inline constexpr const char* kLoadFailed = "状态：加载失败！";
inline constexpr const char* kRightButtonMessagePrefix = "Velmaro网络：";
}  // namespace texts
