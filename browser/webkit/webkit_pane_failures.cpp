// The WebKit pane's failed loads: its own failure page in place of the
// engine's, what a pane does after its web process ended, and the retries
// of panes whose page the user cannot reopen.
#include <webkit2/webkit2.h>

#include <algorithm>

#include "browser/address.h"
#include "browser/engine.h"
#include "browser/navigation/request_order.h"
#include "browser/pages/failure_page.h"
#include "browser/pages/load_retry.h"
#include "browser/passwords/pane_passwords.h"
#include "browser/processes/memory_watch.h"
#include "browser/webkit_pane.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// A pane whose page crashed loads it again at once, but not again within
// this time.
constexpr gint64 kRecoveryIntervalUs = 60 * G_USEC_PER_SEC;

// The panes told in this turn of the main loop that their web process
// ended: the engine tells each view of a process in a row.
std::vector<std::weak_ptr<WebKitPane*>>& EndedTogether() {
  static std::vector<std::weak_ptr<WebKitPane*>> panes;
  return panes;
}

// An error status's body, asked for once the load has finished.
struct BodyQuestion {
  std::weak_ptr<WebKitPane*> pane;
  support::GRef<WebKitWebView> view;
  unsigned serial;
  unsigned status;
  std::string address;
};

// A body of nothing but white space shows as blank as an empty one (the
// engine hands an empty body over as one NUL).
bool ShowsNothing(const guchar* data, gsize length) {
  return std::all_of(data, data + length, [](guchar c) { return c == 0 || g_ascii_isspace(c); });
}

}  // namespace

gboolean WebKitPane::OnLoadFailed(WebKitWebView*, int load_event, const char* uri, GError* error,
                                  gpointer self_ptr) {
  auto* self = static_cast<WebKitPane*>(self_ptr);
  // Stopped (Esc, a new navigation) or turned into a download: not a failure.
  // A port the engine refuses comes as a policy error too, and is one.
  const bool blocked_port =
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT);
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      (error && error->domain == WEBKIT_POLICY_ERROR && !blocked_port) ||
      (error && error->domain == WEBKIT_DOWNLOAD_ERROR))
    return FALSE;
  if (self->failure_page_loading_) return TRUE;  // our own page: nothing more to show
  auto failure = std::make_unique<Failure>();
  failure->kind = ClassifyLoadError(error);
  failure->address = uri ? uri : "";
  if (blocked_port && !HasScheme(failure->address, "http:") &&
      !HasScheme(failure->address, "https:")) {
    // The engine tells a server's redirect to a data: or blob: address so:
    // the page asked for is what failed.
    failure->kind = LoadFailure::BlockedRedirect;
    failure->detail = "redirected to a " +
                      failure->address.substr(0, failure->address.find(':') + 1) + " address";
    failure->address = self->started_address_;
    // The engine commits an empty page before it tells so: nothing of the
    // page was shown, and the failure page takes the pane.
    failure->before_commit = true;
    self->failure_ = std::move(failure);
    return TRUE;
  }
  failure->detail = error && error->message ? error->message : "";
  failure->before_commit = load_event != WEBKIT_LOAD_COMMITTED;
  self->failure_ = std::move(failure);
  return TRUE;  // the engine's own (English) page is not shown
}

void WebKitPane::ShowFailurePage() {
  std::unique_ptr<Failure> failure = std::move(failure_);
  // A load that failed after part of its page was shown keeps that part.
  if (!failure || !failure->before_commit || failure->address.empty() || !view_) return;
  failed_address_ = failure->address;
  failure_page_loading_ = true;
  failure_ended_engine_ = failure->kind == LoadFailure::EngineEnded;
  const std::string html =
      FailurePageHtml(failure->kind, failure->address, failure->detail, failure->http_status);
  webkit_web_view_load_alternate_html(view_.get(), html.c_str(), failed_address_.c_str(),
                                      failed_address_.c_str());
}

void WebKitPane::FinishLoad() {
  WebKitWebResource* page = view_ ? webkit_web_view_get_main_resource(view_.get()) : nullptr;
  WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
  const unsigned status = response ? webkit_uri_response_get_status_code(response) : 0;
  if (status < 400) {
    CompleteLoad();
    return;
  }
  // A 404 or 500 with a page of its own is shown as the server sent it; one
  // with nothing to show is a failure (a blank pane would say nothing).
  auto* question = new BodyQuestion{
      self_, support::GRef<WebKitWebView>::Share(view_.get()), load_serial_, status,
      webkit_web_resource_get_uri(page) ? webkit_web_resource_get_uri(page) : ""};
  webkit_web_resource_get_data(
      page, cancellable_.get(),
      +[](GObject* resource, GAsyncResult* result, gpointer data) {
        std::unique_ptr<BodyQuestion> question(static_cast<BodyQuestion*>(data));
        gsize length = 0;
        support::GErrorPtr error;
        guchar* body = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result,
                                                           &length, error.out());
        const bool empty = !body || ShowsNothing(body, length);
        g_free(body);
        auto pane = question->pane.lock();
        // Gone, or another page is on its way: this load's end no longer matters.
        if (!pane || !*pane || (*pane)->view_.get() != question->view.get() ||
            (*pane)->load_serial_ != question->serial)
          return;
        (*pane)->FinishErrorStatus(question->address, question->status, empty);
      },
      question);
}

void WebKitPane::FinishErrorStatus(const std::string& address, unsigned status, bool empty) {
  if (!empty || address.empty()) {
    CompleteLoad();
    return;
  }
  failure_ = std::make_unique<Failure>();
  failure_->kind = LoadFailure::HttpError;
  failure_->address = address;
  const char* phrase = soup_status_get_phrase(status);
  failure_->detail = "HTTP " + std::to_string(status) + (phrase ? std::string(" ") + phrase : "");
  failure_->before_commit = true;  // an empty page: nothing of it to keep
  failure_->http_status = status;
  if (passwords_) passwords_->LoadFailed();
  Raise(OnLoadError);
  ShowFailurePage();
}

void WebKitPane::CompleteLoad() {
  failed_address_.clear();
  ended_address_.clear();
  if (retry_) retry_->Stop();
  if (passwords_) passwords_->LoadCompleted();
  Raise(OnLoadComplete);
}

void WebKitPane::SetRetriesFailedLoadsImpl(bool retries) {
  if (!retries) {
    retry_.reset();
    return;
  }
  if (retry_) return;
  retry_ = std::make_unique<LoadRetry>([this] { RetryFailedLoad(); }, settings_.retries_after_end);
  if (shows_failure() && !failure_page_loading_) retry_->Failed();
}

void WebKitPane::RetryFailedLoad() {
  // A load on its way (the user's own reload) ends in success or in a new
  // failure, which schedules the next attempt.
  const std::string address = failed_address_.empty() ? ended_address_ : failed_address_;
  if (!view_ || address.empty() || webkit_web_view_is_loading(view_.get())) return;
  ExpectOwnRequest(address);
  webkit_web_view_load_uri(view_.get(), address.c_str());
}

// --- web-process-terminated -----------------------------------------------

void WebKitPane::OnWebProcessTerminated(WebKitWebView*, int reason, gpointer self) {
  // A request of ours waiting to start never will.
  static_cast<WebKitPane*>(self)->engine_->request_order().Released(self);
  NoteProcessEnded();
  auto* pane = static_cast<WebKitPane*>(self);
  switch (reason) {
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      // Ended through the API for any reason but a stall: not a failure
      // of the page.
      if (!std::exchange(pane->ended_for_stall_, false)) return;
      pane->stop_cause_ = StopCause::kStalled;
      break;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      pane->stop_cause_ = StopCause::kOutOfMemory;
      break;
    default:
      // The program's memory watch ends a process with a signal, which the
      // engine reports as a crash.
      pane->stop_cause_ = pane->engine_->memory_watch().EndedJustNow() ? StopCause::kOutOfMemory
                                                                       : StopCause::kEnded;
      break;
  }
  // The stall watch names the busy page as it ends the process.
  if (pane->stop_cause_ == StopCause::kStalled)
    pane->suspect_ = std::exchange(pane->blamed_for_stall_, false);
  // WebKit forgets the view's address soon after; keep it now.
  if (pane->view_ && webkit_web_view_get_uri(pane->view_.get()))
    pane->last_address_ = webkit_web_view_get_uri(pane->view_.get());
  // The process ended while this pane's page was on its way (a server's
  // redirect to a file: address ends it so, before any signal of ours is
  // asked): that load is not replayed into another end.
  pane->ended_while_loading_ = pane->stop_cause_ == StopCause::kEnded && pane->top_provisional_;
  // Reloading from inside the engine's notification is not safe; do it
  // once every pane of the process has been told and the signal returned.
  auto& ended = EndedTogether();
  ended.push_back(pane->self_);
  if (ended.size() > 1) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer) {
        RecoverEndedTogether();
        return gboolean(G_SOURCE_REMOVE);
      },
      nullptr, nullptr);
}

void WebKitPane::RecoverEndedTogether() {
  std::vector<WebKitPane*> panes;
  for (auto& weak : std::exchange(EndedTogether(), {}))
    if (auto pane = weak.lock(); pane && *pane) panes.push_back(*pane);
  // The engine does not say whose page used up the memory of the process
  // or kept it busy: of the panes that shared it, the page opened last is
  // taken to be it (such a page mostly starts on its own opening), unless
  // one was blamed before the process was ended; the others load again.
  const bool blamed = std::any_of(panes.begin(), panes.end(), [](auto* p) { return p->suspect_; });
  WebKitPane* latest = nullptr;
  for (WebKitPane* pane : panes)
    if (pane->stop_cause_ != StopCause::kEnded && pane->committed_us_ != 0 &&
        (!latest || pane->committed_us_ > latest->committed_us_))
      latest = pane;
  if (!blamed && latest) latest->suspect_ = true;
  // A crash while a page was on its way is that load's doing (a server's
  // redirect to a file: address); the pages that merely shared the process
  // load again, however often it happens.
  const bool load_ended_it =
      std::any_of(panes.begin(), panes.end(), [](auto* p) { return p->ended_while_loading_; });
  // The program marks every pane when it ends a stalled process; the panes
  // of the other process were not in it, and that end is over.
  if (std::any_of(panes.begin(), panes.end(),
                  [](auto* p) { return p->stop_cause_ == StopCause::kStalled; }))
    for (WebKitPane* pane : Live()) pane->ended_for_stall_ = false;
  for (WebKitPane* pane : panes) pane->RecoverFromCrash(load_ended_it);
}

void WebKitPane::RecoverFromCrash(bool load_ended_it) {
  if (!view_) return;
  const bool blamed = std::exchange(suspect_, false);
  const bool while_loading = std::exchange(ended_while_loading_, false);
  // The program's own request that the stalled process never took up goes
  // on in place of the page shown before.
  if (ReplayOwnRequest()) return;
  const std::string address = last_address_;
  top_provisional_ = false;
  if (blamed) {
    // Its page held or filled the process: loaded again by itself, it
    // would do so again. Its reload link is the user's choice.
    if (!address.empty()) ShowStoppedPage(address);
    return;
  }
  if (stop_cause_ != StopCause::kEnded || (load_ended_it && !while_loading)) {
    // Another page held, filled or ended the process: this one loads again.
    if (!address.empty()) Restore(address);
    return;
  }
  if (while_loading && !provisional_address_.empty()) {
    // The load itself ended the engine: a failed load of the address asked
    // for (not the page shown before it).
    failure_ = std::make_unique<Failure>();
    failure_->kind = LoadFailure::EngineEnded;
    failure_->address = provisional_address_;
    failure_->before_commit = true;
    Raise(OnLoadError);
    ShowFailurePage();
    RetryAfterEnd(failed_address_);
    return;
  }
  if (address.empty()) return;  // nothing was shown yet
  const gint64 now = g_get_monotonic_time();
  if (last_recovery_us_ == 0 || now - last_recovery_us_ >= kRecoveryIntervalUs) {
    last_recovery_us_ = now;
    Restore(address);
    return;
  }
  ShowStoppedPage(address);
  RetryAfterEnd(address);
}

void WebKitPane::Restore(const std::string& address) {
  restoring_ = true;
  // Asked for again: should this load end the process, it is the one named.
  provisional_address_ = address;
  webkit_web_view_load_uri(view_.get(), address.c_str());
}

void WebKitPane::RetryAfterEnd(const std::string& address) {
  if (!retry_) return;  // the user reloads it
  ended_address_ = address;
  if (!retry_->Ended())
    g_message("a page ended its web process again: it is no longer loaded by itself");
}

}  // namespace browser
