#include "browser/downloads/download.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "browser/detail_line.h"
#include "browser/downloads/download_disk_problem.h"
#include "browser/downloads/download_files.h"
#include "browser/downloads/downloads.h"
#include "browser/downloads/partial_file_record.h"
#include "browser/processes/network_process.h"
#include "browser/prompts/download_windows.h"
#include "browser/prompts/notices.h"
#include "browser/window_of.h"

namespace browser {
namespace {

using Clock = std::chrono::steady_clock;

// The length the body must have on arrival, or 0 when that cannot be known:
// a compressed body arrives decoded, longer than the length announced.
std::uint64_t AnnouncedLength(WebKitURIResponse* response) {
  if (!response) return 0;
  const guint64 length = webkit_uri_response_get_content_length(response);
  if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
    const char* encoding = soup_message_headers_get_one(headers, "Content-Encoding");
    if (encoding && g_ascii_strcasecmp(encoding, "identity") != 0) return 0;
  }
  return length;
}

// What the user reads when the file cannot be written: the cause, or the
// general words when it is none that we can name.
std::string WriteFailure(const std::string& general, const std::string& path, int error_number,
                         const std::string& error) {
  const std::string cause = DiskProblem(FolderOf(path), error_number);
  return (cause.empty() ? general + path : cause) + DetailLine(error);
}

}  // namespace

Download::Download(Downloads& owner, WebKitDownload* download, Prompts prompts,
                   std::chrono::milliseconds stall_limit)
    : owner_(owner),
      download_(support::GRef<WebKitDownload>::Share(download)),
      prompts_(std::move(prompts)),
      stall_limit_(stall_limit) {
  if (WebKitWebView* view = webkit_download_get_web_view(download))
    parent_ = WindowOf(GTK_WIDGET(view));
  if (parent_) g_object_add_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer*>(&parent_));
  // The network process running it is among those running now.
  network_processes_ = NetworkProcesses();
  Connect("decide-destination",
          G_CALLBACK(+[](WebKitDownload*, const gchar* suggested, gpointer self) {
            static_cast<Download*>(self)->Ask(suggested ? suggested : "");
            return gboolean(TRUE);  // the destination is set when the user answers
          }));
  Connect("notify::estimated-progress",
          G_CALLBACK(+[](WebKitDownload*, GParamSpec*, gpointer self) {
            auto* d = static_cast<Download*>(self);
            if (d->state_ == State::kRunning) d->Notify();
          }));
  Connect("failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer self) {
            auto* d = static_cast<Download*>(self);
            d->engine_failed_ = true;
            d->engine_cancelled_ = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                   WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
            d->engine_write_failed_ =
                g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION);
            if (error && error->message) d->engine_error_ = error->message;
          }));
  Connect("created-destination", G_CALLBACK(+[](WebKitDownload*, const gchar*, gpointer self) {
            RecordReplacedPartialFile(static_cast<Download*>(self)->partial_);
          }));
  // WebKit sends "finished" after "failed" too.
  Connect("finished", G_CALLBACK(+[](WebKitDownload*, gpointer self) {
            static_cast<Download*>(self)->EngineFinished();
          }));
}

Download::~Download() {
  *alive_ = false;
  if (stall_timer_) g_source_remove(stall_timer_);
  if (parent_)
    g_object_remove_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer*>(&parent_));
}

void Download::Connect(const char* signal, GCallback callback) {
  connections_.emplace_back(download_.get(),
                            g_signal_connect(download_.get(), signal, callback, this));
}

const NotificationsInFlight& Download::notifications() const { return owner_.notifications(); }

std::uint64_t Download::received_bytes() const {
  return webkit_download_get_received_data_length(download_.get());
}

std::uint64_t Download::expected_bytes() const {
  return AnnouncedLength(webkit_download_get_response(download_.get()));
}

void Download::Watch(Watcher watcher) { watchers_.push_back(std::move(watcher)); }

void Download::Notify() {
  // A watcher may add another; iterate over what is there now.
  const auto watchers = watchers_;
  for (const auto& watcher : watchers) watcher(*this);
}

void Download::Ask(const std::string& suggested) {
  name_ = SafeFileName(suggested);
  // The answer may come after the download has ended (the server broke
  // off while the dialog was open): the weak flag says whether to go on.
  auto alive = alive_;
  WebKitWebView* view = webkit_download_get_web_view(download_.get());
  owner_.save_questions().AskInTurn(
      prompts_.save,
      {parent_, name_, DownloadsFolder(),
       support::GRef<GtkWidget>::Share(view ? GTK_WIDGET(view) : nullptr)},
      [this, alive](std::optional<std::string> path) {
        if (*alive && !ended()) Answered(std::move(path));
      },
      [this, alive] { return *alive && !ended(); });
}

void Download::Answered(std::optional<std::string> path) {
  if (!path) {
    End(State::kCancelled, {});
    return;
  }
  destination_ = *path;
  may_replace_ = g_file_test(destination_.c_str(), G_FILE_TEST_EXISTS);
  g_mkdir_with_parents(FolderOf(destination_).c_str(), 0755);
  std::string error;
  int error_number = 0;
  auto partial = CreatePartialFile(destination_, &error, &error_number);
  if (!partial) {
    End(State::kFailed, WriteFailure("无法在此处保存文件：\n", destination_, error_number, error));
    return;
  }
  partial_ = *partial;
  started_at_ = g_get_real_time() / G_USEC_PER_SEC - 1;  // the file times' whole seconds
  support::GChars uri(g_filename_to_uri(partial_.c_str(), nullptr, nullptr));
  // Over our own, just created, empty file.
  webkit_download_set_allow_overwrite(download_.get(), TRUE);
  webkit_download_set_destination(download_.get(), uri.get());
  support::GChars base(g_path_get_basename(destination_.c_str()));
  name_ = base.get();
  state_ = State::kRunning;
  last_data_ = Clock::now();
  stall_bytes_ = received_bytes();
  stall_timer_ = g_timeout_add(
      250,
      +[](gpointer self) {
        static_cast<Download*>(self)->CheckStall();
        return gboolean(G_SOURCE_CONTINUE);
      },
      this);
  prompts_.downloads->Show(*this);
  Notify();
}

void Download::CheckStall() {
  if (state_ != State::kRunning || engine_ended_) return;
  // The engine never tells when its network process is gone: that is seen
  // at once, not only once the stall limit has passed.
  if (EngineGone()) {
    End(State::kFailed,
        "与服务器的连接已中断：程序的网络服务意外停止，文件没有下载完。\n请重新下载。");
    return;
  }
  NoteEngineTemporaryFile();
  const std::uint64_t now_bytes = received_bytes();
  if (now_bytes != stall_bytes_) {
    stall_bytes_ = now_bytes;
    last_data_ = Clock::now();
    return;
  }
  // No data for so long: the connection or the engine's network process
  // is gone, and the engine may never say so.
  if (Clock::now() - last_data_ >= stall_limit_)
    End(State::kFailed, "长时间没有收到数据，连接已中断");
}

void Download::NoteEngineTemporaryFile() {
  // Writing over an existing file, the system writes to a temporary file
  // of its own beside it: recorded, so that a start after a crash removes
  // it too.
  if (!engine_temporary_.empty()) return;
  engine_temporary_ = OpenFileOf(network_processes_, FolderOf(partial_), kEngineTemporaryPrefix);
  if (!engine_temporary_.empty()) RecordPartialFile(engine_temporary_);
}

bool Download::EngineGone() const {
  return !network_processes_.empty() && !AnyStillRunning(network_processes_);
}

std::string Download::EngineFailure() const {
  std::string cause;
  if (state_ == State::kRunning) {
    const std::uint64_t expected = expected_bytes(), received = received_bytes();
    cause = DiskProblemOfEngine(FolderOf(destination_), engine_error_, engine_write_failed_,
                                expected > received ? expected - received : 0);
  }
  // The engine's reason is English: ours comes first.
  return (cause.empty() ? "网络连接中断，文件没有下载完。" : cause) + DetailLine(engine_error_);
}

void Download::EngineFinished() {
  engine_ended_ = true;
  if (ended()) return;
  if (engine_failed_) {
    End(engine_cancelled_ ? State::kCancelled : State::kFailed, EngineFailure());
    return;
  }
  if (state_ != State::kRunning) {
    End(State::kFailed, EngineFailure());
    return;
  }
  // The engine reports a connection closed early as a normal end: the
  // file is complete only with every byte the server announced.
  const std::uint64_t expected = expected_bytes(), received = received_bytes();
  if (expected && received < expected) {
    support::GChars got(g_format_size(received)), want(g_format_size(expected));
    End(State::kFailed,
        std::string("连接提前中断，只收到 ") + got.get() + "（共 " + want.get() + "）");
    return;
  }
  std::string error;
  int error_number = 0;
  auto saved = PlaceFinishedFile(partial_, destination_, may_replace_, &error, &error_number);
  if (!saved) {
    End(State::kFailed,
        WriteFailure("下载的文件无法保存为：\n", destination_, error_number, error));
    return;
  }
  destination_ = *saved;
  partial_.clear();
  End(State::kCompleted, {});
  if (prompts_.announce) {
    support::GChars file(g_path_get_basename(destination_.c_str()));
    prompts_.announce(std::string("下载完成：") + file.get());
  }
}

void Download::Cancel() {
  if (!ended()) End(State::kCancelled, {});
}

void Download::End(State state, std::string failure) {
  if (ended()) return;
  state_ = state;
  failure_ = std::move(failure);
  if (stall_timer_) g_source_remove(stall_timer_);
  stall_timer_ = 0;
  // No more engine signals for this object; an engine download still going
  // is stopped (its "failed" and "finished" then reach nobody).
  connections_.clear();
  // (Not when the network process that ran it is gone, however it ended;
  // see network_process.h.)
  const bool engine_gone = EngineGone();
  if (!engine_ended_ && !engine_gone) webkit_download_cancel(download_.get());
  if (engine_gone) RemoveEngineLeftovers(partial_, started_at_);
  RemovePartialFile(partial_);
  if (!engine_temporary_.empty()) ForgetPartialFile(engine_temporary_);
  Notify();
  if (state_ == State::kFailed) {
    std::string text = "下载失败";
    if (!name_.empty()) text += "：" + name_;
    if (!failure_.empty()) text += "\n" + failure_;
    prompts_.notices->Show(parent_, text, owner_.FailureBoxShown());
  }
  owner_.Ended(this);
}

}  // namespace browser
