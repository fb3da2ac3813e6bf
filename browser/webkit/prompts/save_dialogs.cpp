/*
 * Asks where to save a file without blocking: Ask shows a file chooser and returns, and the answer
 * comes later through the callback. The callback waits in a heap holder owned by the response
 * handler's closure. Accepting yields a path, while cancelling or losing the dialog yields
 * nullopt.
 */
#include <gtk/gtk.h>

#include <utility>

#include "browser/prompts/desktop_prompts.h"
#include "support/dialog_window.h"
#include "support/gobject_ref.h"

namespace browser {

void SaveDialogs::Ask(const SaveQuestion& question, SaveAnswer answer) {
  GtkWidget* dialog = GTK_WIDGET(g_object_new(GTK_TYPE_FILE_CHOOSER_DIALOG, "type",
                                              support::DialogWindowType(question.parent), "title",
                                              "保存文件", "transient-for", question.parent,
                                              "action", GTK_FILE_CHOOSER_ACTION_SAVE, nullptr));
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "取消(_C)", GTK_RESPONSE_CANCEL, "保存(_S)",
                         GTK_RESPONSE_ACCEPT, nullptr);
  support::FrameDialog(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), question.folder.c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), question.suggested_name.c_str());
  if (question.pane) placement_->OverPane(GTK_WINDOW(dialog), question.pane.get());
  auto* held = new SaveAnswer(std::move(answer));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        auto* answer = static_cast<SaveAnswer*>(data);
        std::optional<std::string> path;
        if (response == GTK_RESPONSE_ACCEPT) {
          // Null when the chosen place has no local path; the caller then gets nullopt, as for a
          // cancel.
          support::GChars chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d)));
          if (chosen) path = chosen.get();
        }
        // The closure's notify below answers nullopt if the holder is still set, and a moved-from
        // std::function need not be empty, hence the explicit null.
        SaveAnswer call = std::move(*answer);
        *answer = nullptr;  // answered once; the dialog's destruction frees the holder
        // Destroyed before the call, so the modal dialog is gone when the caller acts.
        gtk_widget_destroy(GTK_WIDGET(d));
        if (call) call(std::move(path));
      }),
      held,
      +[](gpointer data, GClosure*) {
        auto* answer = static_cast<SaveAnswer*>(data);
        // Closed without a response (e.g. destroyed with its parent): a cancel.
        if (*answer) (*answer)(std::nullopt);
        delete answer;
      },
      GConnectFlags(0));
  gtk_widget_show(dialog);
}

}  // namespace browser
