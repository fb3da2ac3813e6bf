// The WebKit pane's failed loads: its own failure page in place of the
// engine's, and the retries of panes whose page the user cannot reopen.
#include <webkit2/webkit2.h>

#include <algorithm>

#include "browser/address.h"
#include "browser/pages/failure_page.h"
#include "browser/pages/load_retry.h"
#include "browser/webkit_pane.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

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
  Raise(OnLoadError);
  ShowFailurePage();
}

void WebKitPane::CompleteLoad() {
  failed_address_.clear();
  if (retry_) retry_->Stop();
  Raise(OnLoadComplete);
}

void WebKitPane::SetRetriesFailedLoadsImpl(bool retries) {
  if (!retries) {
    retry_.reset();
    return;
  }
  if (retry_) return;
  retry_ = std::make_unique<LoadRetry>([this] { RetryFailedLoad(); });
  if (shows_failure() && !failure_page_loading_) retry_->Failed();
}

void WebKitPane::RetryFailedLoad() {
  // A load on its way (the user's own reload) ends in success or in a new
  // failure, which schedules the next attempt.
  if (!view_ || failed_address_.empty() || webkit_web_view_is_loading(view_.get())) return;
  ExpectOwnRequest(failed_address_);
  webkit_web_view_load_uri(view_.get(), failed_address_.c_str());
}

}  // namespace browser
