// The WebKit pane's watch over a web process that stops answering (a
// script that never returns, dialog after dialog). All panes share that
// process, so one such page holds every pane. A request of the program's
// own (a tile, the toolbar) that the engine has not taken up a few seconds
// later ends the process: every pane then loads again what it showed, the
// request is issued again, and a line over the pane says what happened.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "browser/pane_notice.h"
#include "browser/script_dialogs.h"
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
  // The engine already knows the process does not answer: no need to wait.
  const unsigned wait = webkit_web_view_get_is_web_process_responsive(view_.get()) ? kStallMs : 0;
  stall_timer_ = g_timeout_add(wait, +[](gpointer self) {
    static_cast<WebKitPane*>(self)->stall_timer_ = 0;
    static_cast<WebKitPane*>(self)->CheckOwnRequest();
    return gboolean(G_SOURCE_REMOVE);
  }, this);
}

void WebKitPane::OwnRequestReachedEngine() {
  g_process_answered = true;
  own_request_replay_ = nullptr;
  if (stall_timer_) g_source_remove(stall_timer_);
  stall_timer_ = 0;
  if (holds_dialogs_) ReleaseScriptDialogs();
  holds_dialogs_ = false;
}

void WebKitPane::CheckOwnRequest() {
  if (!own_request_replay_ || !view_) return;
  if (ScriptDialogOpen()) {
    // A leave-the-page question of this very request waits for the user.
    stall_timer_ = g_timeout_add(kStallMs, +[](gpointer self) {
      static_cast<WebKitPane*>(self)->stall_timer_ = 0;
      static_cast<WebKitPane*>(self)->CheckOwnRequest();
      return gboolean(G_SOURCE_REMOVE);
    }, this);
    return;
  }
  g_message("a page stopped answering: ending the web process");
  EndStalledProcess(view_.get());
}

void WebKitPane::EndStalledProcess(WebKitWebView* view) {
  for (WebKitPane* pane : Live())
    if (pane->view_) pane->ended_for_stall_ = true;
  g_process_answered = false;
  webkit_web_view_terminate_web_process(view);
}

bool WebKitPane::ReplayOwnRequest() {
  if (!own_request_replay_) return false;
  std::function<void()> replay = std::move(own_request_replay_);
  OwnRequestReachedEngine();
  g_process_answered = false;
  if (stop_cause_ == StopCause::kStalled)
    notice_->Show("有网页长时间没有响应，程序已将它停止，各栏网页已重新打开。");
  replay();
  return true;
}

bool WebKitPane::LatestToCommit() const {
  if (committed_us_ == 0) return false;
  for (const WebKitPane* pane : Live())
    if (pane != this && pane->committed_us_ > committed_us_) return false;
  return true;
}

void WebKitPane::ShowStoppedPage(const std::string& address) {
  const std::string html = StoppedPageHtml(address, stop_cause_);
  webkit_web_view_load_alternate_html(view_.get(), html.c_str(), address.c_str(), address.c_str());
}

}  // namespace browser
