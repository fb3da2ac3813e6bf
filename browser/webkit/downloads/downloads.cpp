#include "browser/downloads/downloads.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>

#include "browser/downloads/download.h"
#include "browser/downloads/partial_file_record.h"
#include "browser/prompts/view_prompts.h"
#include "browser/user_input/user_activation.h"

namespace browser {
namespace {

constexpr const char* kDropsPlainDownloads = "velmaro-drops-plain-downloads";

bool IsRepeatedElsewhere(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view || !g_object_get_data(G_OBJECT(view), kDropsPlainDownloads)) return false;
  WebKitURIRequest* request = webkit_download_get_request(download);
  const gchar* method = request ? webkit_uri_request_get_http_method(request) : nullptr;
  return !method || g_ascii_strcasecmp(method, "GET") == 0;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer downloads) {
  // The pane that repeats this request saves the file; asking here too
  // would put the same question to the user twice.
  if (IsRepeatedElsewhere(download)) {
    webkit_download_cancel(download);
    return;
  }
  // One save question per act of the user on the page: a page must not
  // put question after question to the user by itself.
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view && !TakeSaveQuestion(view)) {
    g_debug("a download without the user acting on the page is dropped: %s",
            webkit_uri_request_get_uri(webkit_download_get_request(download)));
    webkit_download_cancel(download);
    return;
  }
  // Asked through the prompts of the pane the page is in, and held to its
  // settings; a view no pane made has no user to ask.
  const Prompts* prompts = view ? PromptsOf(view) : nullptr;
  const PaneSettings* settings = view ? SettingsOf(view) : nullptr;
  if (!prompts || !settings) {
    g_warning("a download from a view of no pane is dropped: %s",
              webkit_uri_request_get_uri(webkit_download_get_request(download)));
    webkit_download_cancel(download);
    return;
  }
  static_cast<Downloads*>(downloads)->Start(download, *prompts, settings->download_stall_limit);
}

}  // namespace

void MarkPlainDownloadsDropped(WebKitWebView* view, bool dropped) {
  g_object_set_data(G_OBJECT(view), kDropsPlainDownloads, GINT_TO_POINTER(dropped ? 1 : 0));
}

Downloads::Downloads() = default;

Downloads::~Downloads() {
  // As the user's own cancel: no partial file is left behind, nor recorded.
  for (const auto& download : live_) download->Cancel();
  if (removal_) g_source_remove(removal_);
}

void Downloads::Connect(WebKitWebContext* context) {
  // Files of downloads that a run which crashed or was killed left behind.
  RemoveLeftoverPartialFiles();
  started_ = support::SignalConnection(
      context, g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), this));
}

std::size_t Downloads::Unfinished() const {
  return std::count_if(live_.begin(), live_.end(), [](const auto& d) { return !d->ended(); });
}

void Downloads::Finish() {
  while (Unfinished() > 0 || *failure_boxes_open_ > 0 || *notifications_ > 0)
    g_main_context_iteration(nullptr, TRUE);
}

void Downloads::Start(WebKitDownload* download, Prompts prompts,
                      std::chrono::milliseconds stall_limit) {
  live_.push_back(std::make_unique<Download>(*this, download, std::move(prompts), stall_limit));
}

void Downloads::Ended(const Download* download) {
  ended_.push_back(download);
  if (removal_) return;
  removal_ = g_idle_add(
      +[](gpointer self) {
        auto* downloads = static_cast<Downloads*>(self);
        downloads->removal_ = 0;
        const auto ended = std::exchange(downloads->ended_, {});
        std::erase_if(downloads->live_, [&](const auto& d) {
          return std::find(ended.begin(), ended.end(), d.get()) != ended.end();
        });
        return gboolean(G_SOURCE_REMOVE);
      },
      this);
}

std::function<void()> Downloads::FailureBoxShown() {
  ++*failure_boxes_open_;
  return [open = failure_boxes_open_] { --*open; };
}

}  // namespace browser
