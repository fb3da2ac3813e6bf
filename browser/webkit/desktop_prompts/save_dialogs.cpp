#include <gtk/gtk.h>

#include <utility>

#include "browser/desktop_prompts/desktop_prompts.h"
#include "browser/downloads/download_files.h"
#include "support/dialog_window.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// Whether a file in `folder` whose name is that of a download's temporary
// file begins with `start`.
bool StartsATemporaryName(const std::string& folder, const std::string& start) {
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return false;
  bool found = false;
  while (const gchar* name = g_dir_read_name(dir))
    if (g_str_has_prefix(name, start.c_str()) && IsTemporaryDownloadName(name)) found = true;
  g_dir_close(dir);
  return found;
}

// Finds the dialog's name entry: the one entry with a completion.
GtkEntry* NameEntry(GtkWidget* widget) {
  if (GTK_IS_ENTRY(widget) && gtk_entry_get_completion(GTK_ENTRY(widget))) return GTK_ENTRY(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkEntry* found = nullptr;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      +[](GtkWidget* child, gpointer data) {
        auto* found = static_cast<GtkEntry**>(data);
        if (!*found) *found = NameEntry(child);
      },
      &found);
  return found;
}

// Other downloads' temporary files are never offered: not listed, and not
// completed into the name. (The dialog completes the name it was given
// once it has read the folder, if the name then has the keyboard: a
// download of the same name being written there was offered as this one.)
void KeepTemporaryFilesOut(GtkFileChooser* chooser) {
  GtkFileFilter* no_temporary = gtk_file_filter_new();
  gtk_file_filter_add_custom(
      no_temporary, GTK_FILE_FILTER_DISPLAY_NAME,
      +[](const GtkFileFilterInfo* info, gpointer) {
        return gboolean(!info->display_name || !IsTemporaryDownloadName(info->display_name));
      },
      nullptr, nullptr);
  gtk_file_chooser_set_filter(chooser, no_temporary);
  GtkEntry* entry = NameEntry(GTK_WIDGET(chooser));
  if (!entry) {
    g_warning("the save dialog has no name entry: its completion is left as it is");
    return;
  }
  g_signal_connect(
      gtk_entry_get_completion(entry), "insert-prefix",
      G_CALLBACK(+[](GtkEntryCompletion*, const gchar* prefix, gpointer chooser) {
        support::GChars current(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser)));
        support::GChars base(g_path_get_basename(prefix));
        support::GChars dir(g_path_get_dirname(prefix));
        support::GChars folder(
            g_path_is_absolute(prefix)
                ? g_strdup(dir.get())
                : g_build_filename(current ? current.get() : ".", dir.get(), nullptr));
        // Handled (nothing inserted) when it would lead into one.
        return gboolean(StartsATemporaryName(folder.get(), base.get()));
      }),
      chooser);
}

}  // namespace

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
  KeepTemporaryFilesOut(GTK_FILE_CHOOSER(dialog));
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), question.folder.c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), question.suggested_name.c_str());
  if (question.pane) placement_->OverPane(GTK_WINDOW(dialog), question.pane.get());
  auto* held = new SaveAnswer(std::move(answer));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        auto* answer = static_cast<SaveAnswer*>(data);
        std::optional<std::string> path;
        if (response == GTK_RESPONSE_ACCEPT) {
          support::GChars chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d)));
          if (chosen) path = chosen.get();
        }
        SaveAnswer call = std::move(*answer);
        *answer = nullptr;  // answered once; the dialog's destruction frees the holder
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
