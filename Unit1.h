// The main window: the skinned frame around the portal's pages.
#pragma once

#include <string>

#include "platform/application.h"
#include "platform/container.h"
#include "platform/form.h"
#include "platform/graphic_control.h"
#include "platform/web_browser.h"

// The layout's components, with their kinds: each is a member of TForm1,
// found by its name once the layout is built.
#define TFORM1_COMPONENTS(X)               \
  X(Image, img_main)                       \
  X(Image, btn_close)                      \
  X(WebBrowser, w)                         \
  X(Label, url)                            \
  X(Image, b1)                             \
  X(Image, b2)                             \
  X(Label, nowstate)                       \
  X(Image, btn_show_zhuangbei)             \
  X(Image, btn_shuaxin)                    \
  X(Image, btn_gororword)                  \
  X(Image, btn_goback)                     \
  X(Image, btn_gohome)                     \
  X(Image, b3)                             \
  X(Image, b4)                             \
  X(Image, b5)                             \
  X(Image, b6)                             \
  X(Image, b7)                             \
  X(Image, b8)                             \
  X(Panel, Panel1)                         \
  X(WebBrowser, w2)                        \
  X(Panel, p_right)                        \
  X(Image, right)                          \
  X(Image, btn_guanright)                  \
  X(Image, btn_zuixiaohua)                 \
  X(WebBrowser, w_company)                 \
  X(ApplicationEvents, ApplicationEvents1) \
  X(Panel, p_show)                         \
  X(WebBrowser, w_show)

// The handlers the layout binds by name, with the event each serves: each
// is a method of TForm1 (defined in Unit1.cpp).
#define TFORM1_HANDLERS(X)                   \
  /* Window frame */                         \
  X(MouseEvent, img_mainMouseDown)           \
  X(NotifyEvent, btn_closeClick)             \
  X(NotifyEvent, btn_zuixiaohuaClick)        \
  /* Sections, toolbar and location label */ \
  X(NotifyEvent, b1Click)                    \
  X(NotifyEvent, b2Click)                    \
  X(NotifyEvent, b3Click)                    \
  X(NotifyEvent, b4Click)                    \
  X(NotifyEvent, b5Click)                    \
  X(NotifyEvent, b6Click)                    \
  X(NotifyEvent, b7Click)                    \
  X(NotifyEvent, b8Click)                    \
  X(MouseMoveEvent, b1MouseMove)             \
  X(MouseMoveEvent, b2MouseMove)             \
  X(MouseMoveEvent, b3MouseMove)             \
  X(MouseMoveEvent, b4MouseMove)             \
  X(MouseMoveEvent, b5MouseMove)             \
  X(MouseMoveEvent, b6MouseMove)             \
  X(MouseMoveEvent, b7MouseMove)             \
  X(MouseMoveEvent, b8MouseMove)             \
  X(MouseMoveEvent, img_mainMouseMove)       \
  X(NotifyEvent, TileEnter)                  \
  X(NotifyEvent, TileExit)                   \
  X(NotifyEvent, btn_gohomeClick)            \
  X(NotifyEvent, btn_gobackClick)            \
  X(NotifyEvent, btn_gororwordClick)         \
  X(NotifyEvent, btn_shuaxinClick)           \
  /* Load status and pop-up capture */       \
  X(BeforeNavigate2Event, wBeforeNavigate2)  \
  X(NotifyEvent, wDownloadBegin)             \
  X(NotifyEvent, wDownloadComplete)          \
  X(NotifyEvent, wNavigateError)             \
  X(NewWindow2Event, wNewWindow2)            \
  X(BeforeNavigate2Event, w2BeforeNavigate2) \
  X(NewWindow2Event, w_showNewWindow2)       \
  X(NewWindow2Event, w_companyNewWindow2)    \
  /* Showcase overlay and side panel */      \
  X(NotifyEvent, FormShow)                   \
  X(NotifyEvent, btn_guanrightClick)         \
  X(NotifyEvent, btn_show_zhuangbeiClick)    \
  /* Right-button guard */                   \
  X(MessageEvent, ApplicationEvents1Message)

class TForm1 : public platform::Form {
 public:
  // Builds the window from its built-in layout; the panes come from `panes`.
  explicit TForm1(browser::PaneFactory& panes);
  // Builds it from another layout text (tests of broken layouts).
  TForm1(browser::PaneFactory& panes, std::string_view layout, const std::string& source);

#define TFORM1_MEMBER(Kind, name) platform::Kind* name = nullptr;
  TFORM1_COMPONENTS(TFORM1_MEMBER)
#undef TFORM1_MEMBER

#define TFORM1_HANDLER(Event, name) platform::HandlerSignature<platform::Event> name;
  TFORM1_HANDLERS(TFORM1_HANDLER)
#undef TFORM1_HANDLER

 private:
  platform::HandlerTable Handlers();
  void FindComponents();
  void OpenSection(platform::Image* tile, const char* page);
  void TileClick(platform::Image* tile, const char* page);
  void ForgetLogOut() { log_out_ = LogOut::kNone; }
  void FocusPage();
  void wTitleChange(const std::string& title);

  // The log-out tile's request, from the click until its page came or
  // failed: a log-out that did not reach the portal must not look done.
  enum class LogOut { kNone, kRequested, kLoading };
  LogOut log_out_ = LogOut::kNone;
  // The main pane's page has loaded and its title, not known yet, is still
  // to be read out.
  bool title_awaited_ = false;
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
inline constexpr const char* kLogOutFailed =
    "退出没有完成：无法打开门户网站的退出页面，您仍处于登录状态。\n\n"
    "请检查网络连接，然后再次点击“点此退出”，或点击页面上的“重新加载”。"
    "在公用电脑上，看到退出完成之前请不要离开。";
}  // namespace texts
