/*
 * Shows a web page's dialogs as message boxes and reports the outcome through a callback. The
 * box's response signal, its destroy signal and the closure returned to the caller share one state
 * object, and whichever comes first settles the dialog, so the callback runs at most once.
 */
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/desktop_prompts/desktop_prompts.h"
#include "browser/window_of.h"
#include "support/message_box.h"

namespace browser {
namespace {

// Shared state of one dialog: answer is emptied once used or withdrawn, and box is null once there
// is nothing left for the caller to close.
struct Open {
  std::function<void(const PageDialogAnswer&)> answer;
  GtkWidget* box = nullptr;
};

std::vector<std::pair<std::string, int>> ButtonsOf(PageDialog::Kind kind) {
  switch (kind) {
    case PageDialog::Kind::kAlert: return {{"确定", GTK_RESPONSE_OK}};
    case PageDialog::Kind::kLeave:
      return {{"留下", GTK_RESPONSE_CANCEL}, {"离开", GTK_RESPONSE_OK}};
    // Both leave the switch for the cancel and confirm pair below.
    case PageDialog::Kind::kConfirm:
    case PageDialog::Kind::kPrompt: break;
  }
  return {{"取消", GTK_RESPONSE_CANCEL}, {"确定", GTK_RESPONSE_OK}};
}

// `response`: none when the box went without one.
void Answer(GtkWidget* box, std::optional<int> response, Open& open) {
  // Clearing box keeps the caller's closure from destroying it a second time. Taking answer out
  // makes the destroy signal that follows a response find nothing to call.
  open.box = nullptr;
  auto answer = std::exchange(open.answer, nullptr);
  if (!answer) return;
  // With no response both flags are false. Closing the box by its window frame is a response other
  // than OK, so it gives by_user true and accepted false.
  PageDialogAnswer given{.by_user = response.has_value(), .accepted = response == GTK_RESPONSE_OK};
  if (GtkWidget* entry = support::MessageBoxEntry(box); entry && given.accepted)
    given.text = gtk_entry_get_text(GTK_ENTRY(entry));
  if (GtkWidget* check = support::MessageBoxCheck(box))
    given.block = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check));
  answer(given);
}

}  // namespace

std::function<void()> PageDialogBoxes::Show(GtkWidget* pane, const PageDialog& dialog,
                                            std::function<void(const PageDialogAnswer&)> answer) {
  GtkWidget* box = support::BuildMessageBox(
      {.look = support::MessageBoxLook::kPage,
       .owner = WindowOf(pane),
       .title = std::string("网页消息"),
       .text = dialog.text,
       .buttons = ButtonsOf(dialog.kind),
       .entry = dialog.kind == PageDialog::Kind::kPrompt
                    ? std::optional<std::string>(dialog.default_text)
                    : std::nullopt,
       .check = dialog.offers_block ? std::optional<std::string>("阻止此网页显示更多对话框")
                                    : std::nullopt});
  // 确定 (or 离开) is the default, as the page's own word for going on.
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  // Each signal handler owns its own heap-held reference, deleted when the handler is
  // disconnected, so the state outlives whichever holder goes first.
  auto open = std::make_shared<Open>(Open{std::move(answer), box});
  // Before ShowMessageBox's own handler, which destroys the box.
  g_signal_connect_data(
      box, "response", G_CALLBACK(+[](GtkDialog* box, int response, gpointer data) {
        Answer(GTK_WIDGET(box), response, **static_cast<std::shared_ptr<Open>*>(data));
      }),
      new std::shared_ptr<Open>(open),
      +[](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Open>*>(data); },
      GConnectFlags(0));
  // Gone with the main window, unanswered.
  g_signal_connect_data(
      box, "destroy", G_CALLBACK(+[](GtkWidget* box, gpointer data) {
        Answer(box, std::nullopt, **static_cast<std::shared_ptr<Open>*>(data));
      }),
      new std::shared_ptr<Open>(open),
      +[](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Open>*>(data); },
      GConnectFlags(0));
  // The centring works from the box's map signal, so it must be connected before the box is shown.
  placement_->OverPane(GTK_WINDOW(box), pane);
  support::ShowMessageBox(box, nullptr);
  return [open] {
    // Withdrawn first, because destroying the box raises the destroy signal, which would otherwise
    // report an answer to the caller that is closing it.
    open->answer = nullptr;
    if (GtkWidget* box = std::exchange(open->box, nullptr)) gtk_widget_destroy(box);
  };
}

}  // namespace browser
