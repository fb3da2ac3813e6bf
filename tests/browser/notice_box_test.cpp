// The notice box the panes show for failures the user has to hear of.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "box_text.h"
#include "browser/desktop_prompts/desktop_prompts.h"
#include "test_support.h"

namespace browser {
namespace {

GtkWidget* OpenDialog() {
  const auto open = test_toplevels::OfType(GTK_TYPE_DIALOG);
  return open.empty() ? nullptr : open.back();
}

// Its one answer is in Chinese whatever the desktop's language (the toolkit's
// own OK is English where its translations are missing), and is the default,
// so that Enter closes the box.
TEST(NoticeBox, AnswersWithOneChineseDefaultButton) {
  bool closed = false;
  NoticeBoxes().Show(nullptr, "无法保存文件：磁盘已满", [&] { closed = true; });
  GtkWidget* box = nullptr;
  ASSERT_TRUE(testing::RunUntil([&] { return (box = OpenDialog()) != nullptr; }));
  EXPECT_EQ(box_text::Buttons(box), std::vector<std::string>{"确定"});
  GtkWidget* answer = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  ASSERT_NE(answer, nullptr);
  EXPECT_TRUE(gtk_widget_has_default(answer));
  gtk_widget_activate(answer);
  EXPECT_TRUE(testing::RunUntil([&] { return closed; }));
  EXPECT_EQ(OpenDialog(), nullptr);
}

// The question for a page that does not answer: waiting is the default
// (Enter and Esc lose nothing), stopping is the user's explicit choice, and
// a question taken back closes without an answer.
TEST(StallBox, WaitsByDefaultStopsOnlyOnItsButtonAndCanBeTakenBack) {
  std::vector<bool> answers;
  StallBoxes boxes;
  boxes.Ask(nullptr, [&](bool stop) { answers.push_back(stop); });
  GtkWidget* box = nullptr;
  ASSERT_TRUE(testing::RunUntil([&] { return (box = OpenDialog()) != nullptr; }));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "此网页没有响应");
  EXPECT_EQ(box_text::Buttons(box), (std::vector<std::string>{"等待", "停止此网页"}));
  GtkWidget* wait = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
  ASSERT_NE(wait, nullptr);
  EXPECT_TRUE(gtk_widget_has_default(wait));
  gtk_widget_activate(wait);
  ASSERT_TRUE(testing::RunUntil([&] { return OpenDialog() == nullptr; }));
  EXPECT_EQ(answers, std::vector<bool>{false});

  boxes.Ask(nullptr, [&](bool stop) { answers.push_back(stop); });
  ASSERT_TRUE(testing::RunUntil([&] { return (box = OpenDialog()) != nullptr; }));
  gtk_widget_activate(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_ACCEPT));
  ASSERT_TRUE(testing::RunUntil([&] { return OpenDialog() == nullptr; }));
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));

  auto take_back = boxes.Ask(nullptr, [&](bool stop) { answers.push_back(stop); });
  ASSERT_TRUE(testing::RunUntil([&] { return OpenDialog() != nullptr; }));
  take_back();
  ASSERT_TRUE(testing::RunUntil([&] { return OpenDialog() == nullptr; }));
  testing::RunFor(0.2);
  EXPECT_EQ(answers, (std::vector<bool>{false, true})) << "a question taken back answered";
}

}  // namespace
}  // namespace browser
