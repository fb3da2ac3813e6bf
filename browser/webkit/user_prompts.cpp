/*
 * Carries out what the browser needs from the desktop: asking for a save path, showing notices and
 * opening addresses in other programs. Each of the three goes through a replaceable function held
 * in a static; while that is empty, the real dialog, box or launcher is used. Failed launches come
 * back through the notices, so a notice sink receives those too. Dialogs and the asynchronous
 * launch answer through callbacks after the call has returned, whereas replacements are called
 * directly.
 */
#include "browser/user_prompts.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "browser/launch_context.h"
#include "browser/browser_launch.h"
#include "support/dialog_window.h"
#include "support/gobject_ref.h"
#include "support/message_box.h"

namespace browser {
namespace {

// Made on first use and empty until set; setting an empty function brings back the real dialog.
// The two holders below work alike.
DestinationChooser& Chooser() {
  static DestinationChooser chooser;
  return chooser;
}
NoticeSink& Sink() {
  static NoticeSink sink;
  return sink;
}
ExternalOpener& Opener() {
  static ExternalOpener opener;
  return opener;
}

// The save dialog stays non-blocking (no nested main loop inside a WebKit
// signal); its answer arrives through the response signal.
void RunSaveDialog(const SaveQuestion& question, SaveAnswer answer) {
  GtkWidget* dialog = GTK_WIDGET(g_object_new(
      GTK_TYPE_FILE_CHOOSER_DIALOG, "type", support::DialogWindowType(question.parent), "title", "保存文件",
      "transient-for", question.parent, "action", GTK_FILE_CHOOSER_ACTION_SAVE, nullptr));
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "取消(_C)", GTK_RESPONSE_CANCEL, "保存(_S)", GTK_RESPONSE_ACCEPT,
                         nullptr);
  support::FrameDialog(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), question.folder.c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), question.suggested_name.c_str());
  if (question.pane) PlaceOverPane(GTK_WINDOW(dialog), question.pane.get());
  // The response comes after this function has returned, so the answer moves to the heap and
  // belongs to the signal connection.
  auto* held = new SaveAnswer(std::move(answer));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        auto* answer = static_cast<SaveAnswer*>(data);
        std::optional<std::string> path;
        // Any other response, such as closing the window, leaves the path empty: a cancel.
        if (response == GTK_RESPONSE_ACCEPT) {
          support::GChars chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d)));
          if (chosen) path = chosen.get();
        }
        // Taken out before the dialog is destroyed: the callback then runs with the dialog gone
        // and does not depend on the holder.
        SaveAnswer call = std::move(*answer);
        *answer = nullptr;  // answered once; the dialog's destruction frees the holder
        gtk_widget_destroy(GTK_WIDGET(d));
        if (call) call(std::move(path));
      }),
      held, +[](gpointer data, GClosure*) {
        auto* answer = static_cast<SaveAnswer*>(data);
        // Closed without a response (e.g. destroyed with its parent): a cancel.
        if (*answer) (*answer)(std::nullopt);
        delete answer;
      },
      GConnectFlags(0));
  gtk_widget_show(dialog);
}

void RunMessageBox(GtkWindow* parent, const std::string& text, std::function<void()> closed) {
  const gchar* title = g_get_application_name();
  support::ShowMessageBox(support::BuildMessageBox({.look = support::MessageBoxLook::kNotice,
                                                    .owner = parent,
                                                    .title = title ? std::optional<std::string>(title) : std::nullopt,
                                                    .text = text}),
                          std::move(closed));
}

// Launches synchronously. The error text is written only on failure, and a null pointer skips it.
bool LaunchDefault(const std::string& uri, std::string* error) {
  support::GErrorPtr failure;
  if (g_app_info_launch_default_for_uri(uri.c_str(), OtherProgramLaunchContext().get(),
                                        failure.out())) return true;
  if (error) *error = failure.message();
  return false;
}

}  // namespace

namespace {

// Moves a mapped dialog over the pane's window, shrinking it where it can so that it stays below
// the pane's top edge.
void PlaceNow(GtkWindow* dialog, GtkWidget* pane) {
  GtkWidget* top = gtk_widget_get_toplevel(pane);
  // A window that is not on screen has no useful position, so the dialog stays where it is.
  if (!top || !GTK_IS_WINDOW(top) || !gtk_widget_get_mapped(top)) return;
  int pane_x = 0, pane_y = 0;
  if (!gtk_widget_translate_coordinates(pane, top, 0, 0, &pane_x, &pane_y)) return;
  int x = 0, y = 0, width = 0, height = 0, dialog_width = 0, dialog_height = 0;
  gtk_window_get_position(GTK_WINDOW(top), &x, &y);
  gtk_window_get_size(GTK_WINDOW(top), &width, &height);
  gtk_window_get_size(dialog, &dialog_width, &dialog_height);
  // No larger than the window below the pane's top (a dialog's own minimum
  // size still wins).
  if (dialog_width > width || dialog_height > height - pane_y) {
    // The resize is only a request at this point, so the size to expect is worked out here, with
    // the dialog's minimum as the floor, rather than read back.
    gtk_window_resize(dialog, std::min(dialog_width, width), std::min(dialog_height, height - pane_y));
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(GTK_WIDGET(dialog), &minimum, nullptr);
    dialog_width = std::max(minimum.width, std::min(dialog_width, width));
    dialog_height = std::max(minimum.height, std::min(dialog_height, height - pane_y));
  }
  // Centred on the window if that leaves the frame above the pane free.
  const int centred = y + (height - dialog_height) / 2;
  // With y 100, height 800 and pane_y 120, a dialog 400 high is centred at 300, below the pane's
  // top at 220. One 680 high would centre at 160, so it goes to 220 and ends at 900, the window's
  // bottom edge. Left of the screen's origin is cut off to 0.
  gtk_window_move(dialog, std::max(0, x + (width - dialog_width) / 2), std::max(centred, y + pane_y));
}

}  // namespace

// For a widget not yet in a window GTK returns the topmost ancestor, which need not be a window;
// the checks turn that into null.
GtkWindow* WindowOf(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  return (top && gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top)) ? GTK_WINDOW(top) : nullptr;
}

void PlaceOverPane(GtkWindow* dialog, GtkWidget* pane) {
  // Keeps the toolkit's own placement, such as centring on the parent, from competing with the
  // move made on mapping. The connection holds a reference to the pane until it goes, so the
  // handler never sees a freed widget.
  gtk_window_set_position(dialog, GTK_WIN_POS_NONE);
  // Its size is known once it is mapped (a file chooser restores its own).
  g_signal_connect_data(dialog, "map", G_CALLBACK(+[](GtkWidget* d, gpointer pane) {
                          PlaceNow(GTK_WINDOW(d), GTK_WIDGET(pane));
                        }), g_object_ref(pane), +[](gpointer pane, GClosure*) { g_object_unref(pane); },
                        GConnectFlags(0));
}

// Starts with a line break so that it can be appended to any message; empty words add nothing.
std::string DetailLine(const std::string& words) {
  return words.empty() ? "" : "\n（详细信息：" + words + "）";
}

void SetDestinationChooser(DestinationChooser chooser) { Chooser() = std::move(chooser); }
void SetNoticeSink(NoticeSink sink) { Sink() = std::move(sink); }
void SetExternalOpener(ExternalOpener opener) { Opener() = std::move(opener); }

void ChooseDestination(const SaveQuestion& question, SaveAnswer answer) {
  if (Chooser())
    Chooser()(question, std::move(answer));
  else
    RunSaveDialog(question, std::move(answer));
}

void ShowNotice(GtkWindow* parent, const std::string& text) { ShowNotice(parent, text, nullptr); }

void ShowNotice(GtkWindow* parent, const std::string& text, std::function<void()> closed) {
  if (Sink()) {
    Sink()(parent, text);
    // A sink reports no closing, so the callback runs at once. Without this, the flag in
    // ShowBrowserFailure would stay set and silence every later failure.
    if (closed) closed();
  } else {
    RunMessageBox(parent, text, std::move(closed));
  }
}

namespace {

// One box at a time: pages that open pop-ups by the dozen would stack one each.
bool& BrowserFailureShown() {
  static bool shown = false;
  return shown;
}

void ShowBrowserFailure(GtkWindow* parent, const std::string& first_line, const std::string& uri,
                        const std::string& error) {
  // A failure that arrives while a box is open is dropped, not queued.
  if (BrowserFailureShown()) return;
  BrowserFailureShown() = true;
  ShowNotice(parent, first_line + "\n请复制下面的地址，在浏览器中打开：\n" + uri + DetailLine(error),
             [] { BrowserFailureShown() = false; });
}

}  // namespace

// Returns a status line for the caller to show, or an empty string when the failure has already
// been shown to the user.
std::string OpenInUserBrowser(GtkWindow* parent, const std::string& uri) {
  BrowserLaunch launch;
  if (Opener()) {
    launch.started = Opener()(uri, &launch.error);
  } else {
    // The callback owns a window reference and a copy of the address, so it does not rely on this
    // call's arguments when a failure is reported later.
    auto owner = support::GRef<GtkWindow>::Share(parent);
    launch = LaunchBrowser(uri, [owner, uri](const std::string& browser, const std::string& error) {
      ShowBrowserFailure(owner.get(), "浏览器“" + browser + "”未能启动，网页没有打开。", uri, error);
    });
  }
  // An opener fills in only the result and the error, so the browser's name stays empty and the
  // general wording is used.
  if (launch.started)
    return launch.browser.empty() ? "已将网页交给默认浏览器打开"
                                  : "已将网页交给浏览器“" + launch.browser + "”打开";
  ShowBrowserFailure(parent,
                     launch.browser.empty() ? "无法打开网页：系统中没有设置默认浏览器。"
                                            : "无法打开网页：浏览器“" + launch.browser + "”无法启动。",
                     uri, launch.error);
  return {};
}

// With an opener set, done runs before this returns; otherwise it runs later from the main loop.
// Callers must cope with both.
void LaunchWithDesktopHandler(const std::string& uri,
                              std::function<void(bool launched, const std::string& error)> done) {
  if (Opener()) {
    std::string error;
    const bool launched = Opener()(uri, &error);
    done(launched, error);
    return;
  }
  using Done = std::function<void(bool, const std::string&)>;
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), OtherProgramLaunchContext().get(), nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        // Takes back the heap copy made for the launch and frees it when this callback ends.
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        support::GErrorPtr failure;
        // A missing message becomes an empty string, because std::string must not be built from
        // null.
        const bool launched = g_app_info_launch_default_for_uri_finish(result, failure.out());
        (*done)(launched, launched ? std::string() : std::string(failure.message() ? failure.message() : ""));
      },
      new Done(std::move(done)));
}

// Waits for the launch to be accepted or refused, and tells the user only about a refusal.
void OpenWithDefaultApplication(GtkWindow* parent, const std::string& uri, const std::string& what) {
  std::string error;
  const bool opened = Opener() ? Opener()(uri, &error) : LaunchDefault(uri, &error);
  if (!opened) ShowNotice(parent, what + "\n系统中没有可以打开它的程序。" + DetailLine(error));
}

}  // namespace browser
