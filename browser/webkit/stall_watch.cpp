#include "browser/stall_watch.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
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

constexpr gint64 kRepeatStallUs = 60 * G_USEC_PER_SEC;

// While the question is up, how often the pane looks whether the page
// answers again (a long script that ends by itself).
constexpr unsigned kQuestionLookMs = 250;

}  // namespace

Engine& StallWatch::engine() const { return *pane_.engine_; }
StallFigures& StallWatch::figures() const { return engine().stall_figures(); }

void StallWatch::Watch(std::function<void()> replay) {
  // An open dialog holds the web process; the user has chosen to go on.
  engine().script_dialogs().DismissAll();
  if (!figures().process_answered || !pane_.view_) return;
  replay_ = std::move(replay);
  request_decided_ = false;
  if (!holds_dialogs_) {
    engine().script_dialogs().Hold();
    holds_dialogs_ = true;
  }
  if (stall_timer_) g_source_remove(stall_timer_);
  // Whether the process still answers at all, besides taking up the request.
  check_ping_ = check_ping_answered_ = false;
  Ping();
  CheckIn(figures().WaitUs() / 1000);
}

void StallWatch::NoteProcessAnswers() { figures().process_answered = true; }

void StallWatch::RequestReachedEngine() {
  NoteProcessAnswers();
  Forget();
}

void StallWatch::RequestDecided() {
  if (!replay_) return;
  // From here the page that is left runs its leave handlers (beforeunload,
  // pagehide): ask the page again, so that one spinning there is found.
  request_decided_ = true;
  Ping();
}

void StallWatch::Forget() {
  if (ping_timer_) g_source_remove(ping_timer_);
  ping_timer_ = 0;
  ping_sent_us_ = 0;
  replay_ = nullptr;
  request_decided_ = false;
  if (withdraw_question_) std::exchange(withdraw_question_, nullptr)();
  if (stall_timer_) g_source_remove(stall_timer_);
  stall_timer_ = 0;
  if (holds_dialogs_) engine().script_dialogs().Release();
  holds_dialogs_ = false;
}

void StallWatch::CheckIn(unsigned ms) {
  stall_timer_ = g_timeout_add(
      ms,
      +[](gpointer watch) {
        static_cast<StallWatch*>(watch)->stall_timer_ = 0;
        static_cast<StallWatch*>(watch)->Check();
        return gboolean(G_SOURCE_REMOVE);
      },
      this);
}

void StallWatch::Check() {
  WebKitWebView* view = pane_.view_.get();
  if (!replay_ || !view) return;
  const gint64 wait = figures().WaitUs();
  if (withdraw_question_) {
    // (A newer ask may be out: the page went on at once to leave.)
    if (ping_sent_us_ && ping_sent_us_ == asked_on_ping_us_) {
      // Still not answering: the question waits for the user.
      CheckIn(kQuestionLookMs);
      return;
    }
    // The page answers again (its script ended): nothing is to be stopped.
    std::exchange(withdraw_question_, nullptr)();
  }
  if (engine().script_dialogs().open()) {
    // A leave-the-page question of this very request waits for the user.
    CheckIn(wait / 1000);
    return;
  }
  // Asked again after the first wait, the page has half as long to answer.
  const gint64 grace = wait / 2;
  if (ping_sent_us_) {
    const gint64 waited = g_get_monotonic_time() - ping_sent_us_;
    const bool engine_says_so = !webkit_web_view_get_is_web_process_responsive(view);
    if (waited >= grace || engine_says_so) {
      Stalled();
      return;
    }
    CheckIn((grace - waited) / 1000 + 1);
    return;
  }
  if (check_ping_answered_ && !pane_.hosted_.own_request_pending &&
      !webkit_web_view_is_loading(view)) {
    // The process answers and nothing of the request is on its way: it
    // went elsewhere (refused, replaced, a move within the page).
    RequestReachedEngine();
    return;
  }
  // The process answered; the request is still on its way (a slow server,
  // a page busy leaving): ask again.
  check_ping_ = true;
  check_ping_answered_ = false;
  Ping();
  CheckIn(grace / 1000);
}

bool StallWatch::AnyPageHoldsTypedText() const {
  // Ending the process ends every page in it.
  for (const WebKitPane* pane : engine().panes().panes()) {
    if (!pane->view_) continue;
    const std::string shown =
        pane->hosted_.last_address.empty() ? pane->LocationImpl() : pane->hosted_.last_address;
    if (engine().typed_pages().Holds(shown)) return true;
  }
  return false;
}

void StallWatch::Stalled() {
  if (!AnyPageHoldsTypedText() || !pane_.prompts_.stall) {
    g_message("a page stopped answering: ending the web process");
    EndProcess();
    return;
  }
  if (!withdraw_question_) {
    g_message("a page holding typed text stopped answering: asking the user");
    asked_on_ping_us_ = ping_sent_us_;
    withdraw_question_ = pane_.prompts_.stall->Ask(
        WindowOf(pane_.host_.get()), [weak = std::weak_ptr<WebKitPane*>(pane_.self_)](bool stop) {
          auto pane = weak.lock();
          if (!pane || !*pane || !(*pane)->stall_.replay_) return;
          StallWatch& watch = (*pane)->stall_;
          watch.withdraw_question_ = nullptr;
          if (watch.stall_timer_) g_source_remove(watch.stall_timer_);
          watch.stall_timer_ = 0;
          if (stop) {
            g_message("the user stopped a page that did not answer: ending the web process");
            watch.EndProcess();
          } else {
            // Asked again should it still not answer after another wait.
            watch.CheckIn(watch.figures().WaitUs() / 1000);
          }
        });
  }
  CheckIn(kQuestionLookMs);
}

void StallWatch::NoteProcessEnded() { figures().process_answered = false; }

WebKitPane* StallWatch::Blame() {
  // The request's own page had let it go and is being left: its leave
  // handlers are what runs.
  if (request_decided_ && pane_.view_) return &pane_;
  StallFigures::Record& last_stall = figures().last_stall;
  const gint64 now = g_get_monotonic_time();
  const bool recent = last_stall.when_us && now - last_stall.when_us < kRepeatStallUs;
  StallFigures::Record record{now, {}};
  std::vector<WebKitPane*> candidates, repeated;
  for (WebKitPane* pane : engine().panes().panes()) {
    // Only a page of the process that does not answer can hold it.
    if (pane->hosted_.group != pane_.hosted_.group) continue;
    if (!pane->view_ || pane->committed_us_ == 0 || pane->failures_.shows_stopped_page()) continue;
    const std::string address = pane->LocationImpl();
    record.pages.emplace_back(pane, address);
    candidates.push_back(pane);
    // Loaded again after the last stall, the same page holds the process
    // again; a page the user's request put there since was not there then.
    if (recent && std::find(last_stall.pages.begin(), last_stall.pages.end(),
                            std::make_pair(static_cast<const void*>(pane), address)) !=
                      last_stall.pages.end())
      repeated.push_back(pane);
  }
  last_stall = std::move(record);
  const auto& pick = repeated.empty() ? candidates : repeated;
  // Otherwise the page opened last (such a page mostly starts on its opening).
  WebKitPane* latest = nullptr;
  for (WebKitPane* pane : pick)
    if (!latest || pane->committed_us_ > latest->committed_us_) latest = pane;
  return latest;
}

void StallWatch::EndProcess() {
  WebKitWebView* view = pane_.view_.get();
  WebKitPane* blamed = Blame();
  for (WebKitPane* pane : engine().panes().panes()) {
    if (!pane->view_ || pane->hosted_.group != pane_.hosted_.group) continue;
    pane->stall_.ended_for_stall_ = true;
    pane->stall_.blamed_for_stall_ = pane == blamed;
  }
  NoteProcessEnded();
  webkit_web_view_terminate_web_process(view);
}

bool StallWatch::Replay(StopCause cause) {
  if (!replay_) return false;
  if (cause != StopCause::kStalled && request_decided_) {
    // The process ended on the request's own way (a server's redirect to a
    // file: address ends it so): issued again, it would end it again.
    Forget();
    return false;
  }
  std::function<void()> replay = std::move(replay_);
  Forget();
  tells_unresponsive_ = false;
  if (cause == StopCause::kStalled)
    pane_.overlays_.notice->Show("有网页长时间没有响应，程序已将它停止，各栏网页已重新打开。");
  replay();
  return true;
}

void StallWatch::OnResponsiveness(WebKitWebView* view, void*, gpointer watch_ptr) {
  auto* watch = static_cast<StallWatch*>(watch_ptr);
  if (webkit_web_view_get_is_web_process_responsive(view)) {
    if (std::exchange(watch->tells_unresponsive_, false)) watch->pane_.overlays_.notice->Hide();
    return;
  }
  if (watch->replay_) {
    // The engine says so itself: no need to wait any longer, should the
    // page not have answered the pane either.
    if (watch->stall_timer_) g_source_remove(watch->stall_timer_);
    watch->stall_timer_ = 0;
    watch->Check();
    return;
  }
  // The pane the user was working in says why nothing happens.
  if (gtk_widget_has_focus(GTK_WIDGET(view))) watch->TellUnresponsive();
}

void StallWatch::TellUnresponsive() {
  pane_.overlays_.notice->Show(
      "此网页没有响应。点击栏目或工具栏按钮可以继续，程序会停止没有响应的网页。");
  tells_unresponsive_ = true;
}

gboolean StallWatch::OnViewPressed(GtkWidget*, GdkEventButton*, gpointer watch) {
  static_cast<StallWatch*>(watch)->Ping();
  return FALSE;  // the page has the press
}

void StallWatch::Ping() {
  // The engine does not always find out by itself that a process no longer
  // answers (it did not in our runs for a press into a page spinning in a
  // script), so the pane asks the page for nothing and waits for its answer.
  if (ping_timer_ || !pane_.view_) return;
  ping_sent_us_ = g_get_monotonic_time();
  ping_timer_ = g_timeout_add(
      figures().WaitUs() / 1000,
      +[](gpointer data) {
        auto* watch = static_cast<StallWatch*>(data);
        watch->ping_timer_ = 0;
        // A page waiting for the answer to its dialog is not stuck.
        if (!watch->engine().script_dialogs().open()) watch->TellUnresponsive();
        return gboolean(G_SOURCE_REMOVE);
      },
      this);
  webkit_web_view_evaluate_javascript(
      pane_.view_.get(), "0", -1, kFrameScriptWorld, nullptr, pane_.cancellable_.get(),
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
        StallWatch& watch = (*pane)->stall_;
        if (watch.ping_timer_) g_source_remove(watch.ping_timer_);
        watch.ping_timer_ = 0;
        const gint64 sent = std::exchange(watch.ping_sent_us_, 0);
        if (cancelled) return;
        if (sent) watch.figures().NoteRoundTrip(g_get_monotonic_time() - sent);
        if (std::exchange(watch.check_ping_, false)) watch.check_ping_answered_ = true;
        if (std::exchange(watch.tells_unresponsive_, false)) watch.pane_.overlays_.notice->Hide();
      },
      new std::weak_ptr<WebKitPane*>(pane_.self_));
}

}  // namespace browser
