#include "browser/load_failures.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "browser/address.h"
#include "browser/engine.h"
#include "browser/navigation/request_order.h"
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

LoadFailures::LoadFailures(WebKitPane& pane) : pane_(pane) {}

Engine& LoadFailures::engine() const { return *pane_.engine_; }

LoadFailures::~LoadFailures() = default;

void LoadFailures::ViewHosted() {
  hosted_ = {};
  if (retry_) retry_->Stop();
}

bool LoadFailures::TakesNavigation(const std::string& uri, bool of_other_type,
                                   const std::string& shown) {
  if (hosted_.restoring && uri == shown) {
    // Our own reload after a crash puts back what was shown: no new
    // navigation for the handlers.
    hosted_.restoring = false;
    return true;
  }
  // Our failure page for that address: not a navigation of the page's.
  return hosted_.failure_page_loading && uri == hosted_.failed_address && of_other_type;
}

bool LoadFailures::LoadStarted(const std::string& address) {
  hosted_.failure.reset();
  refused_redirect_ = false;
  hosted_.shows_stopped_page = hosted_.stopped_page_loading;
  started_address_ = address;
  ++load_serial_;
  return hosted_.failure_page_loading || hosted_.stopped_page_loading;
}

void LoadFailures::LoadFinished() {
  hosted_.restoring = false;
  if (hosted_.failure_page_loading) {
    hosted_.failure_page_loading = false;
    // An end of the web process is tried again on a schedule of its own.
    if (retry_ && !failure_ended_engine_) retry_->Failed();
    return;
  }
  if (std::exchange(hosted_.stopped_page_loading, false)) return;
  if (hosted_.failure) {
    if (pane_.overlays_.passwords) pane_.overlays_.passwords->LoadFailed();
    pane_.Raise(pane_.OnLoadError);
    ShowFailurePage();
    return;
  }
  if (std::exchange(refused_redirect_, false)) {
    if (pane_.overlays_.passwords) pane_.overlays_.passwords->LoadFailed();
    pane_.Raise(pane_.OnLoadError);  // the pane's line says why
    return;
  }
  FinishLoad();
}

gboolean LoadFailures::OnLoadFailed(WebKitWebView*, int load_event, const char* uri, GError* error,
                                    gpointer failures) {
  auto* self = static_cast<LoadFailures*>(failures);
  // Stopped (Esc, a new navigation) or turned into a download: not a failure.
  // A port the engine refuses comes as a policy error too, and is one.
  const bool blocked_port =
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT);
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      (error && error->domain == WEBKIT_POLICY_ERROR && !blocked_port) ||
      (error && error->domain == WEBKIT_DOWNLOAD_ERROR))
    return FALSE;
  if (self->hosted_.failure_page_loading) return TRUE;  // our own page: nothing more to show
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
    self->hosted_.failure = std::move(failure);
    return TRUE;
  }
  failure->detail = error && error->message ? error->message : "";
  failure->before_commit = load_event != WEBKIT_LOAD_COMMITTED;
  self->hosted_.failure = std::move(failure);
  return TRUE;  // the engine's own (English) page is not shown
}

void LoadFailures::ShowFailurePage() {
  std::unique_ptr<Failure> failure = std::move(hosted_.failure);
  WebKitWebView* view = pane_.view_.get();
  // A load that failed after part of its page was shown keeps that part.
  if (!failure || !failure->before_commit || failure->address.empty() || !view) return;
  hosted_.failed_address = failure->address;
  hosted_.failure_page_loading = true;
  failure_ended_engine_ = failure->kind == LoadFailure::EngineEnded;
  const std::string html =
      FailurePageHtml(failure->kind, failure->address, failure->detail, failure->http_status);
  webkit_web_view_load_alternate_html(view, html.c_str(), hosted_.failed_address.c_str(),
                                      hosted_.failed_address.c_str());
}

void LoadFailures::FinishLoad() {
  WebKitWebView* view = pane_.view_.get();
  WebKitWebResource* page = view ? webkit_web_view_get_main_resource(view) : nullptr;
  WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
  const unsigned status = response ? webkit_uri_response_get_status_code(response) : 0;
  if (status < 400) {
    CompleteLoad();
    return;
  }
  // A 404 or 500 with a page of its own is shown as the server sent it; one
  // with nothing to show is a failure (a blank pane would say nothing).
  auto* question =
      new BodyQuestion{pane_.self_, support::GRef<WebKitWebView>::Share(view), load_serial_, status,
                       webkit_web_resource_get_uri(page) ? webkit_web_resource_get_uri(page) : ""};
  webkit_web_resource_get_data(
      page, pane_.cancellable_.get(),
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
            (*pane)->failures_.load_serial_ != question->serial)
          return;
        (*pane)->failures_.FinishErrorStatus(question->address, question->status, empty);
      },
      question);
}

void LoadFailures::FinishErrorStatus(const std::string& address, unsigned status, bool empty) {
  if (!empty || address.empty()) {
    CompleteLoad();
    return;
  }
  auto& failure = hosted_.failure;
  failure = std::make_unique<Failure>();
  failure->kind = LoadFailure::HttpError;
  failure->address = address;
  const char* phrase = soup_status_get_phrase(status);
  failure->detail = "HTTP " + std::to_string(status) + (phrase ? std::string(" ") + phrase : "");
  failure->before_commit = true;  // an empty page: nothing of it to keep
  failure->http_status = status;
  if (pane_.overlays_.passwords) pane_.overlays_.passwords->LoadFailed();
  pane_.Raise(pane_.OnLoadError);
  ShowFailurePage();
}

void LoadFailures::CompleteLoad() {
  hosted_.failed_address.clear();
  hosted_.ended_address.clear();
  if (retry_) retry_->Stop();
  if (pane_.overlays_.passwords) pane_.overlays_.passwords->LoadCompleted();
  pane_.Raise(pane_.OnLoadComplete);
}

void LoadFailures::SetRetries(bool retries) {
  if (!retries) {
    retry_.reset();
    return;
  }
  if (retry_) return;
  retry_ =
      std::make_unique<LoadRetry>([this] { RetryFailedLoad(); }, pane_.settings_.retries_after_end);
  if (!hosted_.failed_address.empty() && !hosted_.failure_page_loading) retry_->Failed();
}

void LoadFailures::RetryFailedLoad() {
  // A load on its way (the user's own reload) ends in success or in a new
  // failure, which schedules the next attempt.
  const std::string address =
      hosted_.failed_address.empty() ? hosted_.ended_address : hosted_.failed_address;
  WebKitWebView* view = pane_.view_.get();
  if (!view || address.empty() || webkit_web_view_is_loading(view)) return;
  pane_.ExpectOwnRequest(address);
  webkit_web_view_load_uri(view, address.c_str());
}

// --- web-process-terminated -----------------------------------------------

void LoadFailures::OnWebProcessTerminated(WebKitWebView*, int reason, gpointer failures) {
  auto* self = static_cast<LoadFailures*>(failures);
  WebKitPane& pane = self->pane_;
  // A request of ours waiting to start never will.
  self->engine().request_order().Released(&pane);
  pane.stall_.NoteProcessEnded();
  switch (reason) {
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      // Ended through the API for any reason but a stall: not a failure
      // of the page.
      if (!pane.stall_.TakeEndedForStall()) return;
      self->stop_cause_ = StopCause::kStalled;
      break;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      self->stop_cause_ = StopCause::kOutOfMemory;
      break;
    default:
      // The program's memory watch ends a process with a signal, which the
      // engine reports as a crash.
      self->stop_cause_ = self->engine().memory_watch().EndedJustNow() ? StopCause::kOutOfMemory
                                                                       : StopCause::kEnded;
      break;
  }
  // The stall watch names the busy page as it ends the process.
  if (self->stop_cause_ == StopCause::kStalled) self->suspect_ = pane.stall_.TakeBlame();
  // WebKit forgets the view's address soon after; keep it now.
  if (pane.view_ && webkit_web_view_get_uri(pane.view_.get()))
    pane.hosted_.last_address = webkit_web_view_get_uri(pane.view_.get());
  // The process ended while this pane's page was on its way (a server's
  // redirect to a file: address ends it so, before any signal of ours is
  // asked): that load is not replayed into another end.
  self->ended_while_loading_ =
      self->stop_cause_ == StopCause::kEnded && pane.hosted_.top_provisional;
  // Reloading from inside the engine's notification is not safe; do it
  // once every pane of the process has been told and the signal returned.
  auto& ended = self->engine().panes().ended_together();
  ended.push_back(pane.self_);
  if (ended.size() > 1) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) {
        if (auto engine = static_cast<std::weak_ptr<Engine>*>(data)->lock())
          RecoverEndedTogether(*engine);
        return gboolean(G_SOURCE_REMOVE);
      },
      new std::weak_ptr<Engine>(pane.engine_),
      +[](gpointer data) { delete static_cast<std::weak_ptr<Engine>*>(data); });
}

void LoadFailures::RecoverEndedTogether(Engine& engine) {
  std::vector<LoadFailures*> panes;
  for (auto& weak : std::exchange(engine.panes().ended_together(), {}))
    if (auto pane = weak.lock(); pane && *pane) panes.push_back(&(*pane)->failures_);
  // The engine does not say whose page used up the memory of the process
  // or kept it busy: of the panes that shared it, the page opened last is
  // taken to be it (such a page mostly starts on its own opening), unless
  // one was blamed before the process was ended; the others load again.
  const bool blamed = std::any_of(panes.begin(), panes.end(), [](auto* p) { return p->suspect_; });
  LoadFailures* latest = nullptr;
  for (LoadFailures* pane : panes)
    if (pane->stop_cause_ != StopCause::kEnded && pane->pane_.committed_us_ != 0 &&
        (!latest || pane->pane_.committed_us_ > latest->pane_.committed_us_))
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
    for (WebKitPane* pane : engine.panes().panes()) pane->stall_.ClearEndedForStall();
  for (LoadFailures* pane : panes) pane->RecoverFromCrash(load_ended_it);
}

void LoadFailures::RecoverFromCrash(bool load_ended_it) {
  if (!pane_.view_) return;
  const bool blamed = std::exchange(suspect_, false);
  const bool while_loading = std::exchange(ended_while_loading_, false);
  // The program's own request that the stalled process never took up goes
  // on in place of the page shown before.
  if (pane_.stall_.Replay(stop_cause_)) return;
  const std::string address = pane_.hosted_.last_address;
  pane_.hosted_.top_provisional = false;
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
  if (while_loading && !pane_.hosted_.provisional_address.empty()) {
    // The load itself ended the engine: a failed load of the address asked
    // for (not the page shown before it).
    auto& failure = hosted_.failure;
    failure = std::make_unique<Failure>();
    failure->kind = LoadFailure::EngineEnded;
    failure->address = pane_.hosted_.provisional_address;
    failure->before_commit = true;
    pane_.Raise(pane_.OnLoadError);
    ShowFailurePage();
    RetryAfterEnd(hosted_.failed_address);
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

void LoadFailures::Restore(const std::string& address) {
  hosted_.restoring = true;
  // Asked for again: should this load end the process, it is the one named.
  pane_.hosted_.provisional_address = address;
  webkit_web_view_load_uri(pane_.view_.get(), address.c_str());
}

void LoadFailures::RetryAfterEnd(const std::string& address) {
  if (!retry_) return;  // the user reloads it
  hosted_.ended_address = address;
  if (!retry_->Ended())
    g_message("a page ended its web process again: it is no longer loaded by itself");
}

void LoadFailures::ShowStoppedPage(const std::string& address) {
  // The page did not load: the status line says so, and our page in its
  // place is no load of the page's own.
  pane_.Raise(pane_.OnLoadError);
  hosted_.stopped_page_loading = true;
  hosted_.shows_stopped_page = true;
  const std::string html = StoppedPageHtml(address, stop_cause_);
  webkit_web_view_load_alternate_html(pane_.view_.get(), html.c_str(), address.c_str(),
                                      address.c_str());
}

}  // namespace browser
