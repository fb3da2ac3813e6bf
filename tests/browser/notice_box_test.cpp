// The notice box the panes show for failures the user has to hear of.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "box_text.h"
#include "browser/prompts/desktop_prompts.h"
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

}  // namespace
}  // namespace browser
