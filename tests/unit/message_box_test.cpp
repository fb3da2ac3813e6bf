// The message box both the platform and the engine build: the rules they
// share hold for each look, and each keeps what is its own.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "box_text.h"
#include "support/message_box.h"

namespace {

using support::MessageBoxLook;

// The labels that carry the text (not the buttons' words).
void TextLabels(GtkWidget* widget, std::vector<GtkLabel*>& out) {
  // GTK puts a button's words in a GtkLabel inside the GtkButton, so the walk has to stop here,
  // before it descends. GtkCheckButton derives from GtkButton, which leaves a page's check button
  // out as well.
  if (GTK_IS_BUTTON(widget)) return;
  if (GTK_IS_LABEL(widget)) {
    // GtkMessageDialog builds a second label for secondary text even when none is set. Dropping
    // empty labels lets the tests expect exactly one label for every look.
    if (!std::string(gtk_label_get_text(GTK_LABEL(widget))).empty())
      out.push_back(GTK_LABEL(widget));
    return;
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  // The list belongs to the caller but the widgets in it do not, so only the list is freed below.
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l; l = l->next) TextLabels(GTK_WIDGET(l->data), out);
  g_list_free(children);
}

// GTK offers a setter for the window position but no getter, so the value is read through the
// GObject property.
GtkWindowPosition Position(GtkWidget* box) {
  GtkWindowPosition position;
  g_object_get(box, "window-position", &position, nullptr);
  return position;
}

// Runs each test once per look. The owner starts out unshown, and a test that needs a visible one
// shows it itself. GTK keeps its own reference to a toplevel, so TearDown must destroy it
// explicitly.
class MessageBoxTest : public ::testing::TestWithParam<MessageBoxLook> {
 protected:
  void TearDown() override { gtk_widget_destroy(owner); }
  GtkWidget* owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
};

TEST_P(MessageBoxTest, LongWordsBreakAndTheOneAnswerIsAChineseDefault) {
  // The 300 letters offer no place to break between words. Wrapping at words alone would leave the
  // label as wide as that run, which is why the wrap mode must be the one that also breaks inside
  // a word.
  const std::string text = "无法保存：/home/user/Downloads/" + std::string(300, 'x');
  GtkWidget* box = support::BuildMessageBox({.look = GetParam(), .title = "标题", .text = text});
  std::vector<GtkLabel*> labels;
  TextLabels(box, labels);
  // Must stop the test on a wrong count, because labels[0] is read right after.
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(gtk_label_get_text(labels[0]), text);
  EXPECT_TRUE(gtk_label_get_line_wrap(labels[0]));
  EXPECT_EQ(gtk_label_get_line_wrap_mode(labels[0]), PANGO_WRAP_WORD_CHAR);
  EXPECT_EQ(gtk_label_get_max_width_chars(labels[0]), 60);
  EXPECT_EQ(box_text::Buttons(box), std::vector<std::string>{"确定"});
  // Finds the button by its response id rather than its label, so this also proves that 确定 answers
  // with GTK_RESPONSE_OK when no buttons are given.
  GtkWidget* answer = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  ASSERT_NE(answer, nullptr);
  EXPECT_TRUE(gtk_widget_has_default(answer));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "标题");
  // A page's dialog leaves the main window usable while the page waits.
  EXPECT_EQ(gtk_window_get_modal(GTK_WINDOW(box)), GetParam() != MessageBoxLook::kPage);
  gtk_widget_destroy(box);
}

// Over its owner while that is shown; otherwise on its own, in the middle
// of the screen (the main window closed while a download ran).
TEST_P(MessageBoxTest, StandsOnItsOwnWhenItsOwnerIsNotShown) {
  // The name refers to the owner's state, not the box's: the owner has not been shown yet, so the
  // box must ignore it and have no transient parent.
  GtkWidget* hidden =
      support::BuildMessageBox({.look = GetParam(), .owner = GTK_WINDOW(owner), .text = "a"});
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(hidden)), nullptr);
  EXPECT_EQ(Position(hidden), GTK_WIN_POS_CENTER);
  gtk_widget_destroy(hidden);
  // The first box is already gone and the second is built only after this call, so each box meets
  // one state of the owner.
  gtk_widget_show(owner);
  GtkWidget* shown =
      support::BuildMessageBox({.look = GetParam(), .owner = GTK_WINDOW(owner), .text = "a"});
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(shown)), GTK_WINDOW(owner));
  // Only the centre of the screen is ruled out; which other position a look picks is left open.
  EXPECT_NE(Position(shown), GTK_WIN_POS_CENTER);
  gtk_widget_destroy(shown);
}

// The non-blocking form: the answer closes the box, and `closed` runs once.
TEST_P(MessageBoxTest, AnAnsweredBoxIsGoneAndSaysSoOnce) {
  int closed = 0;
  GtkWidget* box = support::BuildMessageBox({.look = GetParam(), .text = "a"});
  bool gone = false;
  // The weak reference fires when the box is disposed, which allows checking its end without
  // touching a dead pointer. It has to be set before the response. The lambda captures nothing,
  // since GLib takes a plain function pointer, and so the flag travels as user data.
  g_object_weak_ref(
      G_OBJECT(box), +[](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }, &gone);
  support::ShowMessageBox(box, [&] { ++closed; });
  EXPECT_TRUE(gtk_widget_get_visible(box));
  // The response signal is emitted synchronously, so the results can be checked at once without
  // running the main loop. The box must not be used after this line.
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  EXPECT_TRUE(gone);
  EXPECT_EQ(closed, 1);
}

INSTANTIATE_TEST_SUITE_P(Looks, MessageBoxTest,
                         ::testing::Values(MessageBoxLook::kProgram, MessageBoxLook::kNotice,
                                           MessageBoxLook::kPage),
                         [](const auto& info) {
                           // The names become the suffix of each test, as in
                           // Looks/MessageBoxTest.AnAnsweredBoxIsGoneAndSaysSoOnce/Page, so they
                           // must be unique and free of spaces.
                           switch (info.param) {
                             case MessageBoxLook::kProgram: return std::string("Program");
                             case MessageBoxLook::kNotice: return std::string("Notice");
                             // Leaves the switch for the shared return below, so that every path
                             // returns a string.
                             case MessageBoxLook::kPage: break;
                           }
                           return std::string("Page");
                         });

// What each look keeps of its own.
TEST(MessageBoxLooks, TheProgramsBoxIsFixedAndTheEnginesNoticeCopyable) {
  GtkWidget* program =
      support::BuildMessageBox({.look = MessageBoxLook::kProgram, .text = "a", .error_sign = true});
  EXPECT_FALSE(GTK_IS_MESSAGE_DIALOG(program));
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(program)));
  EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(GTK_WINDOW(program)));
  EXPECT_STREQ(gtk_widget_get_name(program), "message-box");
  gtk_widget_destroy(program);
  GtkWidget* notice = support::BuildMessageBox({.look = MessageBoxLook::kNotice, .text = "a"});
  ASSERT_TRUE(GTK_IS_MESSAGE_DIALOG(notice));
  std::vector<GtkLabel*> labels;
  TextLabels(notice, labels);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_TRUE(gtk_label_get_selectable(labels[0]));
  // Holds although this notice was given no owner: the flag is set whether or not there is a
  // parent to follow.
  EXPECT_TRUE(gtk_window_get_destroy_with_parent(GTK_WINDOW(notice)));
  gtk_widget_destroy(notice);
}

// A page's box: its own buttons in order, an entry and a check button only
// when asked, each given back to the one who answers it.
TEST(MessageBoxLooks, APagesBoxHasItsEntryAndCheckOnlyWhenAsked) {
  // Shown first, because a box only attaches to an owner that is visible.
  GtkWidget* owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(owner);
  GtkWidget* asked = support::BuildMessageBox(
      {.look = MessageBoxLook::kPage,
       .owner = GTK_WINDOW(owner),
       .text = "您的名字？",
       .buttons = {{"取消", GTK_RESPONSE_CANCEL}, {"确定", GTK_RESPONSE_OK}},
       .entry = std::string("张三"),
       .check = std::string("阻止此网页显示更多对话框")});
  EXPECT_EQ(box_text::Of(asked), "您的名字？");
  GtkWidget* entry = support::MessageBoxEntry(asked);
  ASSERT_TRUE(GTK_IS_ENTRY(entry));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "张三");
  // Enter in the entry presses the default button, so a typed answer needs no mouse.
  EXPECT_TRUE(gtk_entry_get_activates_default(GTK_ENTRY(entry)));
  GtkWidget* check = support::MessageBoxCheck(asked);
  ASSERT_TRUE(GTK_IS_CHECK_BUTTON(check));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(check)), "阻止此网页显示更多对话框");
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)));
  // The check button sits inside the box itself, so destroying the box takes it along and its
  // state has to be read before that.
  EXPECT_EQ(gtk_widget_get_toplevel(check), asked);
  // The check button comes first because box_text::Buttons counts it as a button too; the two
  // answers then keep the order in which they were passed.
  EXPECT_EQ(box_text::Buttons(asked),
            (std::vector<std::string>{"阻止此网页显示更多对话框", "取消", "确定"}));
  EXPECT_TRUE(gtk_window_get_destroy_with_parent(GTK_WINDOW(asked)));
  gtk_widget_destroy(asked);

  GtkWidget* plain = support::BuildMessageBox(
      {.look = MessageBoxLook::kPage, .owner = GTK_WINDOW(owner), .text = "提示"});
  // Null is how a caller learns that the box was built without an entry or a check button.
  EXPECT_EQ(support::MessageBoxEntry(plain), nullptr);
  EXPECT_EQ(support::MessageBoxCheck(plain), nullptr);
  gtk_widget_destroy(plain);
  gtk_widget_destroy(owner);
}

}  // namespace
