// One download, from the engine's start of it to its end: the save
// question, the temporary file, the checks that it arrived whole, and the
// final file.
//
//   asking ──(user picks a file)──> running ──> completed
//     │                               │ └─────> failed     (broken, truncated,
//     │                               │                     no data for a while,
//     │                               │                     cannot be saved)
//     └──(user cancels)──> cancelled <┘ (Cancel())
//
// A failure is shown to the user in a message box and leaves no file behind.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/downloads/download_notification.h"
#include "browser/prompts.h"
#include "support/gobject_ref.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitDownload WebKitDownload;

namespace browser {

class Downloads;

class Download {
 public:
  enum class State { kAsking, kRunning, kCompleted, kFailed, kCancelled };

  // Called on every change of progress or state. After the call for a final
  // state (completed, failed, cancelled) there is no other, and the object
  // is deleted soon after: a watcher must not keep it beyond that call.
  using Watcher = std::function<void(const Download&)>;

  // Handles `download` (the engine's "download-started") for `owner`,
  // asking and telling the user through `prompts`. Running, it fails after
  // `stall_limit` without receiving any data, as a broken connection would.
  Download(Downloads& owner, WebKitDownload* download, Prompts prompts,
           std::chrono::milliseconds stall_limit);

  ~Download();
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  State state() const { return state_; }
  bool ended() const { return state_ >= State::kCompleted; }
  // The name proposed or chosen; the path being written to (empty while
  // asking), and, once completed, the path the file was saved under.
  const std::string& file_name() const { return name_; }
  const std::string& destination() const { return destination_; }
  std::uint64_t received_bytes() const;
  // The length the server announced, 0 when unknown.
  std::uint64_t expected_bytes() const;
  // The reason shown for a failure.
  const std::string& failure() const { return failure_; }
  // The window of the pane that started it (null if gone).
  GtkWindow* parent() const { return parent_; }
  // Those of the pane that started it.
  const Prompts& prompts() const { return prompts_; }
  // The notifications of its end are counted with its engine's downloads.
  const NotificationsInFlight& notifications() const;

  void Watch(Watcher watcher);
  // Stops it as the user's own choice: no notice, no file left behind.
  void Cancel();

 private:
  void Connect(const char* signal, GCallback callback);
  void Ask(const std::string& suggested);
  void Answered(std::optional<std::string> path);
  void Notify();
  void CheckStall();
  void EngineFinished();
  // Whether the network processes that may have run it have all ended.
  bool EngineGone() const;
  void NoteEngineTemporaryFile();
  // The words for the engine's failure of it.
  std::string EngineFailure() const;
  void End(State state, std::string failure);

  Downloads& owner_;
  support::GRef<WebKitDownload> download_;
  Prompts prompts_;
  std::chrono::milliseconds stall_limit_;
  std::vector<support::SignalConnection> connections_;
  GtkWindow* parent_ = nullptr;  // weak
  State state_ = State::kAsking;
  std::string name_, destination_, partial_, failure_;
  bool may_replace_ = false;   // the user chose a file that existed
  bool engine_ended_ = false;  // the engine sent "finished"
  bool engine_failed_ = false;
  bool engine_cancelled_ = false;
  bool engine_write_failed_ = false;  // it could not write the file
  std::string engine_error_;
  std::vector<Watcher> watchers_;
  std::vector<pid_t> network_processes_;  // running when the engine started it
  std::string engine_temporary_;  // the system's, while the engine writes (see download_files.h)
  std::int64_t started_at_ = 0;   // when it began writing, in seconds since the epoch
  unsigned stall_timer_ = 0;
  std::uint64_t stall_bytes_ = 0;
  std::chrono::steady_clock::time_point last_data_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace browser
