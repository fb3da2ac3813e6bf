// The WebKit pane's watch over a web process that stops answering (a
// script that never returns, dialog after dialog). The panes of one site
// share that process, so one such page holds each of them. A request of
// the program's own (a tile, the toolbar) that the engine has not taken up
// a few seconds later ends the process: its other panes then load again
// what they showed, the request is issued again, and a line over the pane
// says what happened.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

#include "browser/dialogs/script_dialogs.h"
#include "browser/overlays/pane_notice.h"
#include "browser/page_scripts/frame_script.h"
#include "browser/webkit_pane.h"

namespace browser {
namespace {

// A web process that answers takes up a request within milliseconds; the
// engine itself calls a process unresponsive after 3 s.
constexpr unsigned kStallMs = 4000;

// Whether the shared web process has shown a page since it (re)started: one
// that is still starting is not stalled.
bool g_process_answered = false;

}  // namespace

void WebKitPane::WatchOwnRequest(std::function<void()> replay) {
  // An open dialog holds the web process; the user has chosen to go on.
  DismissScriptDialogs();
  if (!g_process_answered || !view_) return;
  own_request_replay_ = std::move(replay);
  if (!holds_dialogs_) {
    HoldScriptDialogs();
    holds_dialogs_ = true;
  }
  if (stall_timer_) g_source_remove(stall_timer_);
  // Whether the process still answers at all, besides taking up the request.
  page_answered_ = false;
  PingPage();
  // The engine already knows the process does not answer: no need to wait.
  const unsigned wait = webkit_web_view_get_is_web_process_responsive(view_.get()) ? kStallMs : 0;
  CheckOwnRequestIn(wait);
}

void WebKitPane::OwnRequestReachedEngine() {
  g_process_answered = true;
  ForgetOwnRequest();
}

void WebKitPane::ForgetOwnRequest() {
  if (ping_timer_) g_source_remove(ping_timer_);
  ping_timer_ = 0;
  own_request_replay_ = nullptr;
  if (stall_timer_) g_source_remove(stall_timer_);
  stall_timer_ = 0;
  if (holds_dialogs_) ReleaseScriptDialogs();
  holds_dialogs_ = false;
}

void WebKitPane::CheckOwnRequestIn(unsigned ms) {
  stall_timer_ = g_timeout_add(
      ms,
      +[](gpointer self) {
        static_cast<WebKitPane*>(self)->stall_timer_ = 0;
        static_cast<WebKitPane*>(self)->CheckOwnRequest();
        return gboolean(G_SOURCE_REMOVE);
      },
      this);
}

void WebKitPane::CheckOwnRequest() {
  if (!own_request_replay_ || !view_) return;
  if (page_answered_) {
    // The process answers: the request went elsewhere (it was refused or
    // replaced on its way), nothing is stalled.
    OwnRequestReachedEngine();
    return;
  }
  if (ScriptDialogOpen()) {
    // A leave-the-page question of this very request waits for the user.
    CheckOwnRequestIn(kStallMs);
    return;
  }
  g_message("a page stopped answering: ending the web process");
  EndStalledProcess(view_.get());
}

void WebKitPane::NoteProcessEnded() { g_process_answered = false; }

void WebKitPane::EndStalledProcess(WebKitWebView* view) {
  for (WebKitPane* pane : Live())
    if (pane->view_) pane->ended_for_stall_ = true;
  g_process_answered = false;
  webkit_web_view_terminate_web_process(view);
}

bool WebKitPane::ReplayOwnRequest() {
  if (!own_request_replay_) return false;
  std::function<void()> replay = std::move(own_request_replay_);
  ForgetOwnRequest();
  tells_unresponsive_ = false;
  if (stop_cause_ == StopCause::kStalled)
    notice_->Show("有网页长时间没有响应，程序已将它停止，各栏网页已重新打开。");
  replay();
  return true;
}

void WebKitPane::OnResponsiveness(WebKitWebView* view, void*, gpointer self_ptr) {
  auto* self = static_cast<WebKitPane*>(self_ptr);
  if (webkit_web_view_get_is_web_process_responsive(view)) {
    if (std::exchange(self->tells_unresponsive_, false)) self->notice_->Hide();
    return;
  }
  if (self->own_request_replay_) {
    // The engine says so itself: no need to wait any longer.
    if (self->stall_timer_) g_source_remove(self->stall_timer_);
    self->stall_timer_ = 0;
    self->CheckOwnRequest();
    return;
  }
  // The pane the user was working in says why nothing happens.
  if (gtk_widget_has_focus(GTK_WIDGET(view))) self->TellUnresponsive();
}

void WebKitPane::TellUnresponsive() {
  notice_->Show("此网页没有响应。点击栏目或工具栏按钮可以继续，程序会停止没有响应的网页。");
  tells_unresponsive_ = true;
}

gboolean WebKitPane::OnViewPressed(GtkWidget*, GdkEventButton*, gpointer self) {
  static_cast<WebKitPane*>(self)->PingPage();
  return FALSE;  // the page has the press
}

void WebKitPane::PingPage() {
  // The engine does not always find out by itself that a process no longer
  // answers (it did not in our runs for a press into a page spinning in a
  // script), so the pane asks the page for nothing and waits for its answer.
  if (ping_timer_ || !view_) return;
  ping_timer_ = g_timeout_add(
      kStallMs,
      +[](gpointer data) {
        auto* self = static_cast<WebKitPane*>(data);
        self->ping_timer_ = 0;
        // A page waiting for the answer to its dialog is not stuck.
        if (!ScriptDialogOpen()) self->TellUnresponsive();
        return gboolean(G_SOURCE_REMOVE);
      },
      this);
  webkit_web_view_evaluate_javascript(
      view_.get(), "0", -1, kFrameScriptWorld, nullptr, cancellable_.get(),
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::weak_ptr<WebKitPane*>> weak(
            static_cast<std::weak_ptr<WebKitPane*>*>(data));
        GError* error = nullptr;
        support::GRef<JSCValue>::Adopt(
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error) g_error_free(error);
        auto pane = weak->lock();
        if (!pane || !*pane) return;
        // Answered, or the view was replaced (cancelled): nothing to tell.
        WebKitPane* self = *pane;
        if (self->ping_timer_) g_source_remove(self->ping_timer_);
        self->ping_timer_ = 0;
        if (cancelled) return;
        self->page_answered_ = true;
        if (std::exchange(self->tells_unresponsive_, false)) self->notice_->Hide();
      },
      new std::weak_ptr<WebKitPane*>(self_));
}

bool WebKitPane::LatestToCommit() const {
  if (committed_us_ == 0) return false;
  for (const WebKitPane* pane : Live())
    if (pane != this && pane->committed_us_ > committed_us_) return false;
  return true;
}

void WebKitPane::ShowStoppedPage(const std::string& address) {
  // The page did not load: the status line says so, and our page in its
  // place is no load of the page's own.
  Raise(OnLoadError);
  stopped_page_loading_ = true;
  const std::string html = StoppedPageHtml(address, stop_cause_);
  webkit_web_view_load_alternate_html(view_.get(), html.c_str(), address.c_str(), address.c_str());
}

}  // namespace browser
