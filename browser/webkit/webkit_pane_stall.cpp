// The WebKit pane's watch over a web process that stops answering (a
// script that never returns, dialog after dialog, a page spinning in its
// leave handlers). The panes of one site share that process, so one such
// page holds each of them. A request of the program's own (a tile, the
// toolbar) is watched until its page commits or its load ends: should the
// page stop answering on the way, the process is ended (after asking, when
// the page holds what the user typed), its other panes then load again what
// they showed, the request is issued again, and a line over the pane says
// what happened.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "browser/dialogs/script_dialogs.h"
#include "browser/engine.h"
#include "browser/overlays/pane_notice.h"
#include "browser/page_scripts/frame_script.h"
#include "browser/page_scripts/typed_text.h"
#include "browser/prompts/stall_questions.h"
#include "browser/webkit_pane.h"
#include "browser/window_of.h"

namespace browser {
namespace {

// A web process that answers takes up a request within milliseconds; the
// engine itself calls a process unresponsive after 3 s. On a machine that
// is slow just now (all cores busy, a small computer) the same work takes
// longer, so the wait grows with how long the page took to answer the
// pane's recent asks, up to a limit.
constexpr gint64 kStallUs = 4 * G_USEC_PER_SEC;
constexpr gint64 kLongestStallUs = 16 * G_USEC_PER_SEC;
constexpr gint64 kSlownessFactor = 10;

// The round trips of the latest asks answered, in microseconds.
std::array<gint64, 8> g_round_trips{};
std::size_t g_next_round_trip = 0;

void NoteRoundTrip(gint64 us) {
  g_round_trips[g_next_round_trip] = us;
  g_next_round_trip = (g_next_round_trip + 1) % g_round_trips.size();
}

// Whether the shared web process has shown a page since it (re)started: one
// that is still starting is not stalled.
bool g_process_answered = false;

// Each pane's page at the last stall, to tell the page that holds the
// process again after it was loaded again.
struct StallRecord {
  gint64 when_us = 0;
  std::vector<std::pair<const void*, std::string>> pages;
};
StallRecord g_last_stall;

constexpr gint64 kRepeatStallUs = 60 * G_USEC_PER_SEC;

// While the question is up, how often the pane looks whether the page
// answers again (a long script that ends by itself).
constexpr unsigned kQuestionLookMs = 250;

gint64 StallWaitUs() {
  const gint64 slowest = *std::max_element(g_round_trips.begin(), g_round_trips.end());
  return std::min(kLongestStallUs, kStallUs + kSlownessFactor * slowest);
}

}  // namespace

void WebKitPane::WatchOwnRequest(std::function<void()> replay) {
  // An open dialog holds the web process; the user has chosen to go on.
  engine_->script_dialogs().DismissAll();
  if (!g_process_answered || !view_) return;
  own_request_replay_ = std::move(replay);
  request_decided_ = false;
  if (!holds_dialogs_) {
    engine_->script_dialogs().Hold();
    holds_dialogs_ = true;
  }
  if (stall_timer_) g_source_remove(stall_timer_);
  // Whether the process still answers at all, besides taking up the request.
  check_ping_ = check_ping_answered_ = false;
  PingPage();
  CheckOwnRequestIn(StallWaitUs() / 1000);
}

void WebKitPane::NoteProcessAnswers() { g_process_answered = true; }

void WebKitPane::OwnRequestReachedEngine() {
  g_process_answered = true;
  ForgetOwnRequest();
}

void WebKitPane::OwnRequestDecided() {
  if (!own_request_replay_) return;
  // From here the page that is left runs its leave handlers (beforeunload,
  // pagehide): ask the page again, so that one spinning there is found.
  request_decided_ = true;
  PingPage();
}

void WebKitPane::ForgetOwnRequest() {
  if (ping_timer_) g_source_remove(ping_timer_);
  ping_timer_ = 0;
  ping_sent_us_ = 0;
  own_request_replay_ = nullptr;
  request_decided_ = false;
  if (withdraw_stall_question_) std::exchange(withdraw_stall_question_, nullptr)();
  if (stall_timer_) g_source_remove(stall_timer_);
  stall_timer_ = 0;
  if (holds_dialogs_) engine_->script_dialogs().Release();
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
  const gint64 wait = StallWaitUs();
  if (withdraw_stall_question_) {
    // (A newer ask may be out: the page went on at once to leave.)
    if (ping_sent_us_ && ping_sent_us_ == asked_on_ping_us_) {
      // Still not answering: the question waits for the user.
      CheckOwnRequestIn(kQuestionLookMs);
      return;
    }
    // The page answers again (its script ended): nothing is to be stopped.
    std::exchange(withdraw_stall_question_, nullptr)();
  }
  if (engine_->script_dialogs().open()) {
    // A leave-the-page question of this very request waits for the user.
    CheckOwnRequestIn(wait / 1000);
    return;
  }
  // Asked again after the first wait, the page has half as long to answer.
  const gint64 grace = wait / 2;
  if (ping_sent_us_) {
    const gint64 waited = g_get_monotonic_time() - ping_sent_us_;
    const bool engine_says_so = !webkit_web_view_get_is_web_process_responsive(view_.get());
    if (waited >= grace || engine_says_so) {
      OwnRequestStalled();
      return;
    }
    CheckOwnRequestIn((grace - waited) / 1000 + 1);
    return;
  }
  if (check_ping_answered_ && !own_request_pending_ && !webkit_web_view_is_loading(view_.get())) {
    // The process answers and nothing of the request is on its way: it
    // went elsewhere (refused, replaced, a move within the page).
    OwnRequestReachedEngine();
    return;
  }
  // The process answered; the request is still on its way (a slow server,
  // a page busy leaving): ask again.
  check_ping_ = true;
  check_ping_answered_ = false;
  PingPage();
  CheckOwnRequestIn(grace / 1000);
}

bool WebKitPane::AnyPageHoldsTypedText() {
  // Ending the process ends every page in it.
  for (const WebKitPane* pane : Live()) {
    if (!pane->view_) continue;
    const std::string shown =
        pane->last_address_.empty() ? pane->LocationImpl() : pane->last_address_;
    if (pane->engine_->typed_pages().Holds(shown)) return true;
  }
  return false;
}

void WebKitPane::OwnRequestStalled() {
  if (!AnyPageHoldsTypedText() || !prompts_.stall) {
    g_message("a page stopped answering: ending the web process");
    EndStalledProcess(this);
    return;
  }
  if (!withdraw_stall_question_) {
    g_message("a page holding typed text stopped answering: asking the user");
    asked_on_ping_us_ = ping_sent_us_;
    withdraw_stall_question_ = prompts_.stall->Ask(
        WindowOf(host_.get()), [weak = std::weak_ptr<WebKitPane*>(self_)](bool stop) {
          auto pane = weak.lock();
          if (!pane || !*pane || !(*pane)->own_request_replay_) return;
          WebKitPane* self = *pane;
          self->withdraw_stall_question_ = nullptr;
          if (self->stall_timer_) g_source_remove(self->stall_timer_);
          self->stall_timer_ = 0;
          if (stop) {
            g_message("the user stopped a page that did not answer: ending the web process");
            EndStalledProcess(self);
          } else {
            // Asked again should it still not answer after another wait.
            self->CheckOwnRequestIn(StallWaitUs() / 1000);
          }
        });
  }
  CheckOwnRequestIn(kQuestionLookMs);
}

void WebKitPane::NoteProcessEnded() { g_process_answered = false; }

WebKitPane* WebKitPane::BlameForStall(WebKitPane* asking) {
  // The request's own page had let it go and is being left: its leave
  // handlers are what runs.
  if (asking && asking->request_decided_ && asking->view_) return asking;
  const gint64 now = g_get_monotonic_time();
  const bool recent = g_last_stall.when_us && now - g_last_stall.when_us < kRepeatStallUs;
  StallRecord record{now, {}};
  std::vector<WebKitPane*> candidates, repeated;
  for (WebKitPane* pane : Live()) {
    // Only a page of the process that does not answer can hold it.
    if (asking && pane->view_group_ != asking->view_group_) continue;
    if (!pane->view_ || pane->committed_us_ == 0 || pane->shows_stopped_page_) continue;
    const std::string address = pane->LocationImpl();
    record.pages.emplace_back(pane, address);
    candidates.push_back(pane);
    // Loaded again after the last stall, the same page holds the process
    // again; a page the user's request put there since was not there then.
    if (recent && std::find(g_last_stall.pages.begin(), g_last_stall.pages.end(),
                            std::make_pair(static_cast<const void*>(pane), address)) !=
                      g_last_stall.pages.end())
      repeated.push_back(pane);
  }
  g_last_stall = std::move(record);
  const auto& pick = repeated.empty() ? candidates : repeated;
  // Otherwise the page opened last (such a page mostly starts on its opening).
  WebKitPane* latest = nullptr;
  for (WebKitPane* pane : pick)
    if (!latest || pane->committed_us_ > latest->committed_us_) latest = pane;
  return latest;
}

void WebKitPane::EndStalledProcess(WebKitPane* asking) {
  WebKitWebView* view = asking->view_.get();
  WebKitPane* blamed = BlameForStall(asking);
  for (WebKitPane* pane : Live()) {
    if (!pane->view_ || pane->view_group_ != asking->view_group_) continue;
    pane->ended_for_stall_ = true;
    pane->blamed_for_stall_ = pane == blamed;
  }
  g_process_answered = false;
  webkit_web_view_terminate_web_process(view);
}

bool WebKitPane::ReplayOwnRequest() {
  if (!own_request_replay_) return false;
  if (stop_cause_ != StopCause::kStalled && request_decided_) {
    // The process ended on the request's own way (a server's redirect to a
    // file: address ends it so): issued again, it would end it again.
    ForgetOwnRequest();
    return false;
  }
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
    // The engine says so itself: no need to wait any longer, should the
    // page not have answered the pane either.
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
  ping_sent_us_ = g_get_monotonic_time();
  ping_timer_ = g_timeout_add(
      StallWaitUs() / 1000,
      +[](gpointer data) {
        auto* self = static_cast<WebKitPane*>(data);
        self->ping_timer_ = 0;
        // A page waiting for the answer to its dialog is not stuck.
        if (!self->engine_->script_dialogs().open()) self->TellUnresponsive();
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
        const gint64 sent = std::exchange(self->ping_sent_us_, 0);
        if (cancelled) return;
        if (sent) NoteRoundTrip(g_get_monotonic_time() - sent);
        if (std::exchange(self->check_ping_, false)) self->check_ping_answered_ = true;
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
  shows_stopped_page_ = true;
  const std::string html = StoppedPageHtml(address, stop_cause_);
  webkit_web_view_load_alternate_html(view_.get(), html.c_str(), address.c_str(), address.c_str());
}

}  // namespace browser
