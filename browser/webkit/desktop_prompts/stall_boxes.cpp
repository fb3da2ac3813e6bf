/*
 * Asks whether to go on waiting for an unresponsive page or to stop it, and returns a function
 * that takes the question back. The box's response handler and that function share one Question,
 * so the answer runs at most once, whichever of them comes first.
 */
#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "browser/desktop_prompts/desktop_prompts.h"
#include "support/message_box.h"

namespace browser {
namespace {

// Waiting is the default and Esc's answer: nothing is lost by it.
constexpr int kWait = GTK_RESPONSE_CANCEL;
constexpr int kStop = GTK_RESPONSE_ACCEPT;

struct Question {
  std::function<void(bool)> answer;
  GtkWidget* box = nullptr;
};

}  // namespace

std::function<void()> StallBoxes::Ask(GtkWindow* parent, std::function<void(bool stop)> answer) {
  GtkWidget* box = support::BuildMessageBox(
      {.look = support::MessageBoxLook::kProgram,
       .owner = parent,
       .title = std::string("此网页没有响应"),
       .text =
           "此网页没有响应。\n\n可以等待它恢复响应，也可以停止此网页；停止后，网页中已填写但尚未"
           "提交的内容会丢失。",
       .buttons = {{"等待", kWait}, {"停止此网页", kStop}}});
  auto question = std::make_shared<Question>(Question{std::move(answer), box});
  // Before ShowMessageBox's own handler, which destroys the box.
  g_signal_connect_data(
      box, "response", G_CALLBACK(+[](GtkDialog*, int response, gpointer data) {
        auto& question = *static_cast<std::shared_ptr<Question>*>(data);
        // The box is about to be destroyed, so a later withdrawal must not touch it.
        question->box = nullptr;
        // Emptied before the call, so a withdrawal made from within the answer finds nothing left.
        // Any response but kStop counts as waiting.
        if (auto answer = std::exchange(question->answer, nullptr)) answer(response == kStop);
      }),
      new std::shared_ptr<Question>(question),
      +[](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Question>*>(data); },
      GConnectFlags(0));
  support::ShowMessageBox(box, nullptr);
  return [question] {
    question->answer = nullptr;
    if (GtkWidget* box = std::exchange(question->box, nullptr)) gtk_widget_destroy(box);
  };
}

}  // namespace browser
