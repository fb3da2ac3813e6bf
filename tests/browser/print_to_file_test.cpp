// Printing a page to a file: where the file goes and what it is called.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <iterator>

#include "browser/dialogs/print_dialog.h"
#include "browser/downloads/download_files.h"
#include "browser/webkit_pane_factory.h"
#include "fake_prompts.h"
#include "support/gobject_ref.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::RunUntil;

// Checks printing to a file in two parts: the naming rule of PrintFilePath alone, then the whole
// way through the GTK print dialog to a PDF on disk. The dialog is worked from outside:
// PrinterList searches its widgets depth first for a tree view, and PickPrintToFile selects the
// virtual printer in it. The second test takes its expected path from PrintFilePath itself, so
// only the first can show a wrong name. Its steps depend on each other: title known, dialog open,
// printer selected, OK button enabled, file written.
GtkTreeView* PrinterList(GtkWidget* widget) {
  if (GTK_IS_TREE_VIEW(widget)) return GTK_TREE_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkTreeView* found = nullptr;
  // Unlike gtk_container_foreach, forall also visits a container's internal children. It cannot be
  // stopped early, so the callback skips the rest once a list is found.
  gtk_container_forall(
      GTK_CONTAINER(widget),
      +[](GtkWidget* child, gpointer data) {
        auto* found = static_cast<GtkTreeView**>(data);
        if (!*found) *found = PrinterList(child);
      },
      &found);
  return found;
}

// Picks the print-to-file printer in the dialog's list, as a user does;
// false while the list does not hold it.
bool PickPrintToFile(GtkWidget* dialog) {
  GtkTreeView* list = PrinterList(dialog);
  GtkTreeModel* model = list ? gtk_tree_view_get_model(list) : nullptr;
  if (!model) return false;
  GtkTreeIter row;
  for (bool more = gtk_tree_model_get_iter_first(model, &row); more;
       more = gtk_tree_model_iter_next(model, &row)) {
    // The dialog's column layout is GTK's own affair, so the printer's column is found by its type
    // and not by a fixed number.
    for (int column = 0; column < gtk_tree_model_get_n_columns(model); ++column) {
      // The printer is kept as a plain object.
      if (gtk_tree_model_get_column_type(model, column) != G_TYPE_OBJECT) continue;
      GObject* printer = nullptr;
      // Adds a reference to the object it hands out, which is dropped below once the printer has
      // been looked at.
      gtk_tree_model_get(model, &row, column, &printer, -1);
      const bool to_file =
          printer && GTK_IS_PRINTER(printer) && gtk_printer_is_virtual(GTK_PRINTER(printer));
      if (printer) g_object_unref(printer);
      if (to_file) {
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(list), &row);
        return true;
      }
    }
  }
  return false;
}

TEST(PrintToFile, NamedAfterThePageInTheDocumentsFolder) {
  const std::string documents = std::string(g_get_home_dir()) + "/文档";
  // The folder must exist, because a documents folder that is missing makes the path fall back to
  // the downloads folder, as the last case shows.
  g_mkdir_with_parents(documents.c_str(), 0755);
  const std::string downloads = DownloadsFolder();
  // A slash becomes an underscore, so "习题/答案" stays one file name. Titles that leave no usable
  // name, such as blanks or "..", become "网页".
  struct Case {
    const char* title;
    const char* documents;
    std::string path;
  } cases[] = {
      {"高中物理：第一章", documents.c_str(), documents + "/高中物理：第一章.pdf"},
      {"习题/答案", documents.c_str(), documents + "/习题_答案.pdf"},  // not a folder
      {"  ", documents.c_str(), documents + "/网页.pdf"},
      {"..", documents.c_str(), documents + "/网页.pdf"},
      {"课表", nullptr, downloads + "/课表.pdf"},  // no documents folder set
      {"课表", "/nonexistent/Documents", downloads + "/课表.pdf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrintFilePath(c.title, c.documents), c.path) << "「" << c.title << "」";
}

TEST(PrintToFile, TheDialogPrintsThePageThere) {
  testing::TestServer server;
  testing::FakePrompts prompts;
  WebKitPaneFactory factory{prompts.prompts()};
  testing::PaneWindow window;
  auto pane = factory.Create("w");
  window.Put(*pane, 0, 0, 700, 500);
  pane->Navigate(server.Url("/page?print"));
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*pane) == "page /page?print"; }));
  testing::RunScript(*pane, "document.title = '第一章 习题'");
  // The file is named after the title the view has been told, which reaches
  // it a moment after the page's own (on a slow machine, long after).
  ASSERT_TRUE(RunUntil([&] {
    const gchar* told = webkit_web_view_get_title(testing::ViewOf(*pane));
    return told && std::string(told) == "第一章 习题";
  }));
  const std::string expected =
      PrintFilePath("第一章 习题", g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
  // A file left by an earlier run would satisfy the wait for a non-empty file before anything was
  // printed.
  g_unlink(expected.c_str());
  OpenPrintDialog(testing::ViewOf(*pane));
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    const auto dialogs = test_toplevels::OfType(GTK_TYPE_PRINT_UNIX_DIALOG);
    dialog = dialogs.empty() ? nullptr : dialogs[0];
    return dialog != nullptr;
  }));
  // Tried again until it succeeds, since the printers may be listed only after the dialog has
  // appeared.
  ASSERT_TRUE(RunUntil([&] { return PickPrintToFile(dialog); })) << "no print-to-file printer";
  ASSERT_TRUE(RunUntil([&] {
    GtkWidget* print = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return print && gtk_widget_is_sensitive(print);
  })) <<
      [&] {
        // Runs only when the wait fails, to name the printer that was selected at that point.
        GtkPrinter* p = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog));
        return std::string(p ? gtk_printer_get_name(p) : "(none)");
      }();
  // The settings come with a reference that is ours, so Adopt takes it over without adding
  // another.
  auto settings = support::GRef<GtkPrintSettings>::Adopt(
      gtk_print_unix_dialog_get_settings(GTK_PRINT_UNIX_DIALOG(dialog)));
  // The dialog keeps the target as a URI, in which the Chinese characters are percent-escaped, so
  // the path is converted before comparing.
  support::GChars uri(g_filename_to_uri(expected.c_str(), nullptr, nullptr));
  EXPECT_STREQ(gtk_print_settings_get(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI), uri.get());
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  ASSERT_TRUE(RunUntil([&] {
    GStatBuf info;
    // Existence alone is not enough, as the file may be created before its contents are written;
    // the dialog must also be done with.
    return g_stat(expected.c_str(), &info) == 0 && info.st_size > 0 &&
           !PrintDialogOpen(testing::ViewOf(*pane));
  })) << expected;
  testing::RunFor(0.5);
  std::ifstream in(expected, std::ios::binary);
  const std::string start(std::istreambuf_iterator<char>(in), {});
  // A PDF starts with these five bytes, which tells it from other output saved under a .pdf name.
  EXPECT_EQ(start.substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace browser
