// The main window's keyboard order and what a screen reader is shown, from
// the real layout.
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "platform/focus_order.h"

namespace {

std::string NameOf(const platform::FocusStop& stop) {
  return stop.control ? stop.control->Name() : stop.window->Name();
}

std::vector<std::string> Stops(TForm1& form, bool only_available) {
  std::vector<std::string> names;
  for (const auto& stop : platform::FocusOrder(form))
    if (!only_available || platform::CanTakeFocus(stop)) names.push_back(NameOf(stop));
  return names;
}

}  // namespace

TEST_F(MainWindowTest, TabGoesThroughTheFrameButtonsInReadingOrderThenThePanes) {
  const std::vector<std::string> all = {
      "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "btn_gohome", "btn_goback",
      "btn_gororword", "btn_shuaxin", "btn_show_zhuangbei", "btn_guanright",
      "w", "w2", "w_company", "w_show"};
  EXPECT_EQ(Stops(form(), false), all);

  // At start the reopen button is hidden and the catcher's panel never shows.
  std::vector<std::string> open = all;
  std::erase(open, "btn_show_zhuangbei");
  std::erase(open, "w2");
  EXPECT_EQ(Stops(form(), true), open);

  // With the side panel closed, its close and its pane drop out and the
  // reopen button takes their place before the panes; closing it also took
  // the showcase away.
  form().btn_guanrightClick(form().btn_guanright);
  std::vector<std::string> closed = all;
  for (const char* gone : {"btn_guanright", "w_company", "w2", "w_show"}) std::erase(closed, gone);
  EXPECT_EQ(Stops(form(), true), closed);
}

TEST_F(MainWindowTest, AScreenReaderSeesTheVisibleButtonsAndLabelsByName) {
  std::vector<std::string> seen;
  for (platform::GraphicControl* control : form().AccessibleControls())
    seen.push_back(control->Name() + "=" + control->AccessibleName());
  // Layout order; the skin picture is decoration, the reopen button hidden.
  const std::vector<std::string> at_start = {
      "btn_close=关闭", "url=", "b1=点此登陆", "b2=云盘资源",
      "nowstate=Velmaro--资源平台[ http://" + std::string(build_config::kSiteDisplayHost) + " ]",
      "btn_shuaxin=刷新本页", "btn_gororword=后一页", "btn_goback=前一页", "btn_gohome=返回首页",
      "b3=上传分享", "b4=今日排行", "b5=个人信息", "b6=修改密码", "b7=我要注册", "b8=点此退出",
      "btn_zuixiaohua=最小化"};
  EXPECT_EQ(seen, at_start);
  EXPECT_EQ(form().nowstate->accessible_role(), platform::AccessibleRole::StatusBar);
  EXPECT_EQ(form().url->accessible_role(), platform::AccessibleRole::Label);
  EXPECT_EQ(form().b1->accessible_role(), platform::AccessibleRole::PushButton);
  EXPECT_EQ(form().p_right->AccessibleControls().front()->AccessibleName(), "关闭教学装备展示");

  form().btn_guanrightClick(form().btn_guanright);
  const auto now = form().AccessibleControls();
  ASSERT_EQ(now.size(), at_start.size() + 1);
  EXPECT_EQ(form().AccessibleIndexOf(form().btn_show_zhuangbei), 5);
  EXPECT_EQ(now[5], form().btn_show_zhuangbei);
}
