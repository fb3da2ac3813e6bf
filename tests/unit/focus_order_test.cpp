// The main window's keyboard order and what a screen reader is shown, from
// the real layout.
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "platform/focus_order.h"

#include <atk/atk.h>

namespace {

std::string NameOf(const platform::FocusStop& stop) {
  return stop.control ? stop.control->name() : stop.window->name();
}

std::vector<std::string> Stops(TForm1& form, bool only_available) {
  std::vector<std::string> names;
  for (const auto& stop : platform::FocusOrder(form))
    if (!only_available || platform::CanTakeFocus(stop)) names.push_back(NameOf(stop));
  return names;
}

}  // namespace

TEST_F(MainWindowTest, TabGoesThroughTheFrameButtonsInReadingOrderThenThePanes) {
  const std::vector<std::string> all = {"b1",
                                        "b2",
                                        "b3",
                                        "b4",
                                        "b5",
                                        "b6",
                                        "b7",
                                        "b8",
                                        "btn_gohome",
                                        "btn_goback",
                                        "btn_gororword",
                                        "btn_shuaxin",
                                        "btn_show_zhuangbei",
                                        "btn_guanright",
                                        "w",
                                        "w2",
                                        "w_company",
                                        "w_show"};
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

namespace {

// The children of a container's accessible object as a screen reader's
// bridge reads them: "name" for each, checking that each knows its place.
std::vector<std::string> ReadChildren(platform::Container& container) {
  AtkObject* parent = gtk_widget_get_accessible(container.handle());
  std::vector<std::string> names;
  for (gint i = 0; i < atk_object_get_n_accessible_children(parent); ++i) {
    AtkObject* child = atk_object_ref_accessible_child(parent, i);
    const gchar* name = atk_object_get_name(child);
    names.push_back(name ? name : "(none)");
    EXPECT_EQ(atk_object_get_index_in_parent(child), i) << names.back();
    EXPECT_EQ(atk_object_get_parent(child), parent) << names.back();
    g_object_unref(child);
  }
  return names;
}

struct ChildChange {
  std::string what;  // "add" or "remove"
  int index;
  std::string name;
  bool operator==(const ChildChange&) const = default;
};

// Notes every children-changed signal of `object` while it lives.
class ChildChanges {
 public:
  explicit ChildChanges(AtkObject* object) : object_(object) {
    g_signal_connect(object, "children-changed::add", G_CALLBACK(Added), this);
    g_signal_connect(object, "children-changed::remove", G_CALLBACK(Removed), this);
  }
  ~ChildChanges() { g_signal_handlers_disconnect_by_data(object_, this); }
  std::vector<ChildChange> seen;

 private:
  static void Note(gpointer self, const char* what, guint index, gpointer child) {
    const gchar* name = atk_object_get_name(ATK_OBJECT(child));
    static_cast<ChildChanges*>(self)->seen.push_back(
        {what, static_cast<int>(index), name ? name : ""});
  }
  static void Added(AtkObject*, guint i, gpointer child, gpointer self) {
    Note(self, "add", i, child);
  }
  static void Removed(AtkObject*, guint i, gpointer child, gpointer self) {
    Note(self, "remove", i, child);
  }
  AtkObject* object_;
};

}  // namespace

TEST_F(MainWindowTest, AScreenReaderReadsTheFrameInReadingOrderEveryPartNamed) {
  const std::string status =
      "Velmaro--资源平台[ http://" + std::string(build_config::kSiteDisplayHost) + " ]";
  // Title buttons, tiles and toolbar left to right, the (empty) location,
  // the panes, the status line; the skin picture is decoration, the reopen
  // button and the catcher's panel are hidden.
  const std::vector<std::string> at_start = {
      "最小化",   "关闭",     "点此登陆", "云盘资源",     "上传分享", "今日排行", "个人信息",
      "修改密码", "我要注册", "点此退出", "返回首页",     "前一页",   "后一页",   "刷新本页",
      "",         "展示页面", "栏目页面", "教学装备展示", status};
  EXPECT_EQ(ReadChildren(form()), at_start);
  EXPECT_EQ(ReadChildren(*form().p_right),
            (std::vector<std::string>{"关闭教学装备展示", "(none)"}));
  EXPECT_EQ(form().nowstate->accessible_role(), platform::AccessibleRole::StatusBar);
  EXPECT_EQ(form().url->accessible_role(), platform::AccessibleRole::Label);
  EXPECT_EQ(form().b1->accessible_role(), platform::AccessibleRole::PushButton);
  // The surface the controls are painted on is no part of the tree.
  EXPECT_EQ(atk_object_get_n_accessible_children(gtk_widget_get_accessible(form().surface())), 0);

  // Closing the side panel: the panel leaves from where it stood, the
  // reopen button joins after 刷新本页, the showcase gives way; each told
  // at the place it has (or had) among the others.
  std::vector<ChildChange> changes;
  {
    ChildChanges watch(gtk_widget_get_accessible(form().handle()));
    form().btn_guanrightClick(form().btn_guanright);
    changes = watch.seen;
  }
  EXPECT_EQ(changes, (std::vector<ChildChange>{{"remove", 17, "教学装备展示"},
                                               {"add", 14, "显示教学装备"},
                                               {"remove", 16, "展示页面"}}));
  std::vector<std::string> closed = at_start;
  std::erase(closed, "教学装备展示");
  std::erase(closed, "展示页面");
  closed.insert(closed.begin() + 14, "显示教学装备");
  EXPECT_EQ(ReadChildren(form()), closed);
}
