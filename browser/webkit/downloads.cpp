/*
 * Saves the downloads of a web context to files the user chooses. Each "download-started" creates
 * a DownloadJob, unless the request is repeated elsewhere and is cancelled. The job asks for a
 * path, lets WebKit write to a partial file beside it, shows progress, and renames the file on
 * success. A failure removes the partial file and, unless the user cancelled, shows a notice. The
 * job is freed in the "finished" handler, the last signal it gets.
 */
#include "browser/downloads.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "browser/download_progress.h"
#include "browser/user_prompts.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// The topmost ancestor of a view that sits in no window is not a window itself, hence the checks
// before the cast.
GtkWindow* WindowOf(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return (top && gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top)) ? GTK_WINDOW(top) : nullptr;
}

// One download from the engine's "download-started" to its "finished"
// (which WebKit also emits after "failed"); deletes itself then.
class DownloadJob {
 public:
  explicit DownloadJob(WebKitDownload* download)
      : download_(support::GRef<WebKitDownload>::Share(download)) {
    parent_ = WindowOf(download);
    if (parent_) g_object_add_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer*>(&parent_));
    Connect("decide-destination", G_CALLBACK(OnDecideDestination));
    Connect("notify::estimated-progress", G_CALLBACK(OnProgress));
    Connect("failed", G_CALLBACK(OnFailed));
    Connect("finished", G_CALLBACK(OnFinished));
  }
  ~DownloadJob() {
    // The registered address lies inside this job, so it must be withdrawn before the memory is
    // freed.
    if (parent_) g_object_remove_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer*>(&parent_));
  }

 private:
  void Connect(const char* signal, GCallback callback) {
    connections_.emplace_back(download_.get(), g_signal_connect(download_.get(), signal, callback, this));
  }

  static gboolean OnDecideDestination(WebKitDownload*, const gchar* suggested, gpointer self) {
    static_cast<DownloadJob*>(self)->Ask(suggested ? suggested : "");
    return TRUE;  // the destination is set when the user answers
  }

  // Returns before there is an answer; the job stays without destination or progress window until
  // Answered runs.
  void Ask(const std::string& suggested) {
    name_ = SafeFileName(suggested);
    SaveQuestion question{parent_, name_, DownloadsFolder()};
    // The answer may come after the download has ended (e.g. the server
    // broke off while the dialog was open): keep the download object alive
    // and look at whether this job still exists through a weak flag.
    auto alive = alive_;
    ChooseDestination(question, [this, alive](std::optional<std::string> path) {
      if (!*alive) return;
      Answered(std::move(path));
    });
  }

  void Answered(std::optional<std::string> path) {
    if (!path) {
      // Set before the cancel so that OnFailed takes the failure as the user's wish and shows no
      // notice. destination_ stays empty, so Finish has nothing to rename.
      cancelled_ = true;
      webkit_download_cancel(download_.get());
      return;
    }
    destination_ = *path;
    // For "a.pdf" WebKit writes "a.pdf.part". A file already at the chosen path stays untouched
    // until the rename in Finish.
    partial_ = PartialFileFor(destination_);
    support::GChars dir(g_path_get_dirname(destination_.c_str()));
    g_mkdir_with_parents(dir.get(), 0755);
    support::GChars uri(g_filename_to_uri(partial_.c_str(), nullptr, nullptr));
    // A partial file left at this path by an earlier download would otherwise make this one fail.
    webkit_download_set_allow_overwrite(download_.get(), TRUE);
    webkit_download_set_destination(download_.get(), uri.get());
    support::GChars base(g_path_get_basename(destination_.c_str()));
    progress_ = std::make_unique<DownloadProgress>(parent_, base.get());
    UpdateProgress();
  }

  void UpdateProgress() {
    if (!progress_) return;
    WebKitURIResponse* response = webkit_download_get_response(download_.get());
    // Without a content length the estimate means little, so -1 makes the bar pulse and show only
    // the bytes received.
    const bool sized = response && webkit_uri_response_get_content_length(response) > 0;
    progress_->Update(sized ? webkit_download_get_estimated_progress(download_.get()) : -1,
                      webkit_download_get_received_data_length(download_.get()));
  }

  static void OnProgress(WebKitDownload*, GParamSpec*, gpointer self) {
    static_cast<DownloadJob*>(self)->UpdateProgress();
  }

  static void OnFailed(WebKitDownload*, GError* error, gpointer self) {
    auto* job = static_cast<DownloadJob*>(self);
    // Makes Finish skip the rename when "finished" follows.
    job->failed_ = true;
    job->RemovePartial();
    const bool by_user = job->cancelled_ || g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                            WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    if (by_user) return;
    job->progress_.reset();
    std::string text = "下载失败";
    if (!job->name_.empty()) text += "：" + job->name_;
    if (error && error->message) text += std::string("\n") + error->message;
    ShowNotice(job->parent_, text);
  }

  // The flag is cleared before the delete, and a waiting answer holds its own share of it, so a
  // late answer can read it and return without touching the job.
  static void OnFinished(WebKitDownload*, gpointer self) {
    auto* job = static_cast<DownloadJob*>(self);
    job->Finish();
    *job->alive_ = false;
    delete job;
  }

  void Finish() {
    progress_.reset();
    // An empty destination means the user gave no path, so there is no file to move.
    if (failed_ || destination_.empty()) return;
    // Both names are in one folder, so this is a plain rename that replaces an existing file in a
    // single step.
    if (g_rename(partial_.c_str(), destination_.c_str()) != 0) {
      // Kept now, because the unlink in RemovePartial may change errno.
      const int error = errno;
      RemovePartial();
      ShowNotice(parent_, "下载的文件无法保存为：\n" + destination_ + "\n" + g_strerror(error));
    }
  }

  void RemovePartial() {
    // The path is empty until the user has chosen a destination.
    if (!partial_.empty()) g_unlink(partial_.c_str());
  }

  support::GRef<WebKitDownload> download_;
  // Declared after download_, so destroyed before it, while the download object is still
  // referenced.
  std::vector<support::SignalConnection> connections_;
  GtkWindow* parent_ = nullptr;  // weak
  std::string name_, destination_, partial_;
  bool failed_ = false, cancelled_ = false;
  std::unique_ptr<DownloadProgress> progress_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

constexpr const char* kDropsPlainDownloads = "velmaro-drops-plain-downloads";

// True in a marked view for GET requests and for those whose method is unknown. A POST there still
// gets a job here.
bool IsRepeatedElsewhere(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view || !g_object_get_data(G_OBJECT(view), kDropsPlainDownloads)) return false;
  WebKitURIRequest* request = webkit_download_get_request(download);
  const gchar* method = request ? webkit_uri_request_get_http_method(request) : nullptr;
  return !method || g_ascii_strcasecmp(method, "GET") == 0;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // The pane that repeats this request saves the file; asking here too
  // would put the same question to the user twice.
  if (IsRepeatedElsewhere(download)) {
    webkit_download_cancel(download);
    return;
  }
  // Not stored anywhere: the job deletes itself in OnFinished.
  new DownloadJob(download);
}

}  // namespace

void MarkPlainDownloadsDropped(WebKitWebView* view, bool dropped) {
  // For false the stored value is a null pointer, which reads the same as never having been
  // marked.
  g_object_set_data(G_OBJECT(view), kDropsPlainDownloads, GINT_TO_POINTER(dropped ? 1 : 0));
}

void ConnectDownloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

// Falls back to "Downloads" in the home folder when the desktop names no such folder, and creates
// the folder if it is missing.
std::string DownloadsFolder() {
  const gchar* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  support::GChars fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
  std::string folder = (special && *special) ? special : fallback.get();
  g_mkdir_with_parents(folder.c_str(), 0755);
  return folder;
}

// Reduces a suggested name to one plain file name: "../../a.txt" becomes "a.txt". An empty
// suggestion becomes ".", loses its dot and ends as the default name.
std::string SafeFileName(const std::string& suggested) {
  support::GChars base(g_path_get_basename(suggested.empty() ? "." : suggested.c_str()));
  std::string name = base.get();
  // Only separators and control bytes are replaced; the cast keeps the bytes of UTF-8 characters,
  // which are 0x80 and up, from comparing as negative.
  for (char& c : name)
    if (c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20)) c = '_';
  while (!name.empty() && name.front() == '.') name.erase(0, 1);  // no hidden or ".." names
  if (name.empty()) name = "下载";
  return name;
}

std::string PartialFileFor(const std::string& destination) {
  return destination + ".part";
}

}  // namespace browser
