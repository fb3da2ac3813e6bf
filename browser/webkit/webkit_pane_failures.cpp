// The WebKit pane's failed loads: its own failure page in place of the
// engine's, and the retries of panes whose page the user cannot reopen.
#include <webkit2/webkit2.h>

#include "browser/failure_page.h"
#include "browser/load_retry.h"
#include "browser/webkit_pane.h"

namespace browser {

gboolean WebKitPane::OnLoadFailed(WebKitWebView*, int load_event, const char* uri, GError* error,
                                  gpointer self_ptr) {
  auto* self = static_cast<WebKitPane*>(self_ptr);
  // Stopped (Esc, a new navigation) or turned into a download: not a failure.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      (error && error->domain == WEBKIT_POLICY_ERROR) ||
      (error && error->domain == WEBKIT_DOWNLOAD_ERROR))
    return FALSE;
  if (self->failure_page_loading_) return TRUE;  // our own page: nothing more to show
  auto failure = std::make_unique<Failure>();
  failure->kind = ClassifyLoadError(error);
  failure->address = uri ? uri : "";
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
  const std::string html = FailurePageHtml(failure->kind, failure->address, failure->detail);
  webkit_web_view_load_alternate_html(view_.get(), html.c_str(), failed_address_.c_str(),
                                      failed_address_.c_str());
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
