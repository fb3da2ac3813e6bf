// One running program per user. The first start holds a lock in the user's
// private runtime folder and listens on a socket beside it; a later start
// finds the lock taken, asks the running program through the socket to
// bring its window to the front, and ends. The lock goes with the process,
// however it ends, so a program that was killed never blocks a start: the
// next one takes the lock and replaces the socket it left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace platform {

class SingleInstance {
 public:
  enum class Outcome {
    kFirst,       // this is the running program now; later starts reach it
    kHandedOver,  // the running program brought its window forward: end with 0
    kNoAnswer,    // a program runs but did not answer: `error` says so
    kAlone,       // no private folder or socket: runs without the check (`error` says why)
  };

  // `name` names the lock and the socket ("velmaro.lock", "velmaro.socket").
  explicit SingleInstance(std::string name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Becomes the running program or hands this start over to it. `folder`
  // is the private runtime folder ("" picks PrivateRuntimeFolder);
  // `startup_id` is this start's startup-notification id, passed on so the
  // desktop lets the running window take the focus. `error` may also hold
  // a warning when the outcome is kFirst.
  Outcome Claim(const std::string& folder, const std::string& startup_id, std::string& error);

  // Stops answering later starts and lets the next start be the running
  // program (while this one may still finish its work without a window).
  void Release();
  bool holds() const { return lock_fd_ >= 0; }

  // Called on the main loop when a later start asks for the window, with
  // that start's startup-notification id (may be empty). Returns whether a
  // window came forward; when none did (the window has been closed), this
  // program releases its claim so that the later start runs in its place.
  std::function<bool(const std::string& startup_id)> on_activate;

  // How long a later start waits for the running program's answer.
  static constexpr int kAnswerTimeoutMs = 5000;
  void set_answer_timeout_ms(int ms) { answer_timeout_ms_ = ms; }

  // Connections from another user are refused, and said at most once in
  // this long (with how many were not said), however many come.
  static constexpr int kRefusedLogPeriodMs = 60000;
  void set_refused_log_period_ms(int ms) { refused_log_period_ms_ = ms; }

 private:
  struct Connection;
  enum class Handover { kDone, kRetry, kNoAnswer, kForeign };

  bool Listen(std::string& error);
  Handover AskRunning(const std::string& startup_id, int timeout_ms, std::string& error);
  struct Callbacks;  // the main loop's entry points, in GLib's own types
  void AcceptAll();
  // Out of descriptors (or memory) for new connections: the socket is not
  // watched for a while, so that the main loop does not spin on it (nor
  // while the most connections that may wait are open).
  void PauseAccepting();
  void ResumeAccepting();
  // Returns whether the connection is still open and waiting.
  bool ReadFrom(Connection* connection);
  void Answer(Connection* connection, const std::string& request);
  void Drop(Connection* connection);
  void NoteRefused();

  std::string name_;
  int answer_timeout_ms_ = kAnswerTimeoutMs;
  std::string socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  unsigned listen_source_ = 0;
  unsigned resume_source_ = 0;
  unsigned pause_ms_ = 0;  // the current pause; 0 while accepting works
  std::list<std::unique_ptr<Connection>> connections_;
  int refused_log_period_ms_ = kRefusedLogPeriodMs;
  std::int64_t refused_said_at_us_ = 0;  // g_get_monotonic_time() of the last line; 0: none yet
  unsigned refused_unsaid_ = 0;          // refused since that line
};

}  // namespace platform
