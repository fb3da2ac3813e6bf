/*
 * Opens the desktop's print dialog for a page and, once the user confirms, passes the chosen
 * printer, settings and page setup to a WebKit print operation. A record kept with the web context
 * names the open dialog: opening fills it, the dialog's "destroy" signal empties it, and a further
 * request finds it there. The choices are read from the dialog itself, so printing has to start
 * before the dialog is destroyed.
 */
#include "browser/dialogs/print_dialog.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <cstring>

#include "browser/detail_line.h"
#include "browser/downloads/download_files.h"
#include "browser/prompts/notices.h"
#include "browser/prompts/view_prompts.h"
#include "browser/window_of.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// The open print dialog of an engine's panes, if any: kept with the web
// context they share, so that it goes with that engine.
struct OpenDialog {
  GtkWidget* dialog = nullptr;
  // The "destroy" handler holds this record's address, so its connection is kept here and goes
  // when the record does.
  support::SignalConnection destroyed;
};
constexpr const char* kOpenDialog = "velmaro-open-print-dialog";

// The first call for a context creates an empty record, even when it only asks whether a dialog is
// open. Callers get a reference into the kept record, never a copy, since OpenPrintDialog hands
// its address to a signal handler.
OpenDialog& OpenDialogOf(WebKitWebView* view) {
  WebKitWebContext* context = webkit_web_view_get_context(view);
  if (auto* open = support::KeptWith<OpenDialog>(context, kOpenDialog)) return *open;
  return support::KeepWith(context, kOpenDialog, OpenDialog{});
}

void Relabel(GtkDialog* dialog, int response, const char* label) {
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response))
    gtk_button_set_label(GTK_BUTTON(button), label);
}

void Print(WebKitWebView* view, GtkPrintUnixDialog* dialog) {
  // A new object of our own.
  auto settings =
      support::GRef<GtkPrintSettings>::Adopt(gtk_print_unix_dialog_get_settings(dialog));
  // With no printer selected, the settings stay as the dialog gave them.
  if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog))
    gtk_print_settings_set_printer(settings.get(), gtk_printer_get_name(printer));
  // This reference is ours until "finished", which WebKit emits after "failed" too, so both
  // outcomes release it.
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  webkit_print_operation_set_print_settings(operation, settings.get());
  // The page setup still belongs to the dialog, unlike the settings above, so it is not released
  // here.
  webkit_print_operation_set_page_setup(operation, gtk_print_unix_dialog_get_page_setup(dialog));
  // The view is held with the handler: the operation may fail after the
  // pane has replaced it.
  g_signal_connect_data(
      operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer view) {
        const std::string text =
            "无法打印此网页。" + DetailLine(error && error->message ? error->message : "");
        if (const Prompts* prompts = PromptsOf(WEBKIT_WEB_VIEW(view)))
          prompts->notices->Show(WindowOf(GTK_WIDGET(view)), text, nullptr);
        else
          g_warning("a view no pane made could not print: %s", text.c_str());
      }),
      g_object_ref(view), +[](gpointer view, GClosure*) { g_object_unref(view); },
      GConnectFlags(0));
  // The operation is held until the engine has finished with it.
  g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* op, gpointer) {
                     // Dropped once the signal has returned.
                     g_idle_add_full(
                         G_PRIORITY_DEFAULT, +[](gpointer) { return gboolean(G_SOURCE_REMOVE); },
                         op, g_object_unref);
                   }),
                   nullptr);
  // Starts at once with the settings given above and shows no second dialog. It returns before the
  // printing is done, which is why the handlers are connected first.
  webkit_print_operation_print(operation);
}

}  // namespace

bool PrintDialogOpen(WebKitWebView* view) { return OpenDialogOf(view).dialog != nullptr; }

std::string PrintFilePath(const std::string& title, const char* documents) {
  const std::string folder = documents && *documents && g_file_test(documents, G_FILE_TEST_IS_DIR)
                                 ? std::string(documents)
                                 : DownloadsFolder();
  // g_strstrip works in place and returns the pointer it was given, so the copy made here is the
  // one to free.
  support::GChars trimmed(g_strstrip(g_strdup(title.c_str())));
  // For example, the title " ../a/b " is "../a/b" here, ".._a_b" once the slashes are replaced,
  // and "_a_b" without its leading dots.
  std::string name = trimmed.get();
  // A title's "/" is a separator only to the file system.
  for (char& c : name)
    if (c == '/') c = '_';
  while (!name.empty() && name.front() == '.') name.erase(0, 1);  // no hidden or ".." names
  // An untitled page, or a title of nothing but blanks or dots, has become empty by now and gets
  // the general name.
  name = SafeFileName(name.empty() ? "网页" : name);
  // The extension is added last, whatever the title was: OpenPrintDialog cuts exactly these four
  // characters off again.
  support::GChars path(g_build_filename(folder.c_str(), (name + ".pdf").c_str(), nullptr));
  return path.get();
}

void OpenPrintDialog(WebKitWebView* view) {
  OpenDialog& open = OpenDialogOf(view);
  // The open dialog goes on printing the view it was opened for, even if another pane of the
  // engine asks now.
  if (open.dialog) {
    gtk_window_present(GTK_WINDOW(open.dialog));
    return;
  }
  GtkWindow* parent = WindowOf(GTK_WIDGET(view));
  const gchar* title = g_get_application_name();
  GtkWidget* dialog = gtk_print_unix_dialog_new(title ? title : "", parent);
  GtkPrintUnixDialog* print = GTK_PRINT_UNIX_DIALOG(dialog);
  gtk_print_unix_dialog_set_manual_capabilities(
      print,
      GtkPrintCapabilities(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                           GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                           GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_GENERATE_PDF |
                           GTK_PRINT_CAPABILITY_GENERATE_PS | GTK_PRINT_CAPABILITY_NUMBER_UP |
                           GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT));
  // Puts paper size and orientation into this dialog, where Print reads them back as the page
  // setup.
  gtk_print_unix_dialog_set_embed_page_setup(print, TRUE);
  // Printed to a file, the page goes to the user's documents, under its
  // title (not output.pdf in the program's working folder).
  const gchar* page_title = webkit_web_view_get_title(view);
  const std::string path = PrintFilePath(page_title ? page_title : "",
                                         g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
  // A failed conversion gives null, and setting null merely leaves that entry out of the settings.
  support::GChars uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  support::GChars folder(g_path_get_dirname(path.c_str()));
  support::GChars folder_uri(g_filename_to_uri(folder.get(), nullptr, nullptr));
  support::GChars base(g_path_get_basename(path.c_str()));
  // "page.pdf" has 8 bytes, so the end mark goes to index 4 and leaves "page". This relies on
  // PrintFilePath ending every path in ".pdf".
  base.get()[strlen(base.get()) - 4] = '\0';  // without ".pdf"
  auto settings = support::GRef<GtkPrintSettings>::Adopt(gtk_print_settings_new());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_DIR, folder_uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_BASENAME, base.get());
  gtk_print_unix_dialog_set_settings(print, settings.get());
  Relabel(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL, "取消");
  Relabel(GTK_DIALOG(dialog), GTK_RESPONSE_OK, "打印");
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  PlaceOverView(GTK_WINDOW(dialog), view);
  if (parent) gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  open.dialog = dialog;
  // However the dialog goes, by a response or along with its parent, "destroy" empties the record.
  // Otherwise the next request would present a dialog that no longer exists.
  open.destroyed = support::SignalConnection(
      dialog, g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget* d, gpointer open) {
                                 auto* kept = static_cast<OpenDialog*>(open);
                                 if (kept->dialog == d) kept->dialog = nullptr;
                               }),
                               &open));
  // Keeps the view alive while the dialog is open, as its pane may replace it meanwhile. The
  // reference is freed with the handler.
  auto* page = new support::GRef<WebKitWebView>(support::GRef<WebKitWebView>::Share(view));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        auto* page = static_cast<support::GRef<WebKitWebView>*>(data);
        // Any other response, such as Cancel or closing the window, only destroys the dialog.
        if (response == GTK_RESPONSE_OK && page->get())
          Print(page->get(), GTK_PRINT_UNIX_DIALOG(d));
        gtk_widget_destroy(GTK_WIDGET(d));
      }),
      page,
      +[](gpointer data, GClosure*) { delete static_cast<support::GRef<WebKitWebView>*>(data); },
      GConnectFlags(0));
  gtk_widget_show(dialog);
}

}  // namespace browser
