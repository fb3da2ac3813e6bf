#include "platform/single_instance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/runtime_folder.h"

namespace platform {

namespace {

// A request is one line: "activate" or "activate <startup id>".
constexpr char kActivate[] = "activate";
constexpr char kDone[] = "ok";          // the window came forward
constexpr char kClosing[] = "closing";  // no window; the claim is given up
constexpr std::size_t kMaxLine = 512;
// How long the running program waits for a request once a start has connected.
constexpr unsigned kRequestTimeoutMs = 2000;
// Pauses after a failed accept: the first short, each next one twice as
// long, up to the longest, until an accept works again.
constexpr unsigned kFirstPauseMs = 50;
constexpr unsigned kLongestPauseMs = 1600;
// Later starts that may wait for an answer at once. A start sends its
// request as soon as it has connected, so more than a few waiting means
// connections that say nothing; past this many the socket is not watched
// until one of them ends, so that they never take the descriptors the rest
// of the program needs.
constexpr std::size_t kMostWaiting = 8;

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// A closed descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

bool SameUser(int socket_fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(socket_fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// A startup-notification id goes to the toolkit as it came, so only ids of
// the usual shape (printable ASCII, no spaces) pass.
std::string CleanStartupId(const std::string& id) {
  if (id.size() > 200) return "";
  for (char c : id)
    if (c < 0x21 || c > 0x7e) return "";
  return id;
}

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point deadline) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

}  // namespace

// A later start that has connected and not yet been answered.
struct SingleInstance::Connection {
  SingleInstance* owner = nullptr;
  int fd = -1;
  std::string line;
  unsigned read_source = 0;
  unsigned timeout_source = 0;
};

struct SingleInstance::Callbacks {
  static gboolean Incoming(gint, GIOCondition, gpointer self) {
    static_cast<SingleInstance*>(self)->AcceptAll();
    return G_SOURCE_CONTINUE;
  }
  static gboolean Resume(gpointer self) {
    auto* instance = static_cast<SingleInstance*>(self);
    instance->resume_source_ = 0;  // ends with this call
    instance->ResumeAccepting();
    return G_SOURCE_REMOVE;
  }
  static gboolean Readable(gint, GIOCondition, gpointer data) {
    auto* c = static_cast<Connection*>(data);
    return c->owner->ReadFrom(c) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }
  static gboolean TimedOut(gpointer data) {
    auto* c = static_cast<Connection*>(data);
    c->timeout_source = 0;  // ends with this call
    c->owner->Drop(c);
    return G_SOURCE_REMOVE;
  }
};

SingleInstance::SingleInstance(std::string name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() { Release(); }

SingleInstance::Outcome SingleInstance::Claim(const std::string& folder_wanted,
                                              const std::string& startup_id, std::string& error) {
  error.clear();
  std::string warning;
  const std::string folder =
      folder_wanted.empty() ? PrivateRuntimeFolder(name_, warning) : folder_wanted;
  if (folder.empty()) {
    error = warning;
    return Outcome::kAlone;
  }
  socket_path_ = folder + "/" + name_ + ".socket";
  if (socket_path_.size() >= sizeof(sockaddr_un{}.sun_path)) {
    error = "路径太长，不能建立套接字：" + socket_path_;
    return Outcome::kAlone;
  }
  const std::string lock_path = folder + "/" + name_ + ".lock";
  Fd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) {
    error = Reason(lock_path);
    return Outcome::kAlone;
  }

  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(answer_timeout_ms_);
  while (true) {
    if (flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      lock_fd_ = lock.release();
      if (!Listen(error)) {
        Release();
        return Outcome::kAlone;
      }
      error = warning;
      return Outcome::kFirst;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error = Reason(lock_path);
      return Outcome::kAlone;
    }
    const int left = MillisecondsUntil(deadline);
    if (left <= 0) {
      error = "已有一个程序在运行，但它没有回应";
      return Outcome::kNoAnswer;
    }
    switch (AskRunning(startup_id, left, error)) {
      case Handover::kDone: return Outcome::kHandedOver;
      case Handover::kNoAnswer: return Outcome::kNoAnswer;
      case Handover::kForeign: return Outcome::kAlone;
      case Handover::kRetry:
        // The running program is just starting (it has the lock but does not
        // listen yet) or just ending (it listens no more but has the lock).
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        break;
    }
  }
}

SingleInstance::Handover SingleInstance::AskRunning(const std::string& startup_id, int timeout_ms,
                                                    std::string& error) {
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) {
    error = Reason("socket");
    return Handover::kForeign;
  }
  const sockaddr_un address = AddressOf(socket_path_);
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return Handover::kRetry;
  if (!SameUser(fd.get())) {
    error = socket_path_ + " 由另一个用户打开";
    return Handover::kForeign;
  }
  timeval timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

  const std::string id = CleanStartupId(startup_id);
  const std::string request = std::string(kActivate) + (id.empty() ? "" : " " + id) + "\n";
  if (send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size()))
    return Handover::kRetry;

  std::string answer;
  char buffer[64];
  while (answer.find('\n') == std::string::npos && answer.size() < kMaxLine) {
    const ssize_t got = recv(fd.get(), buffer, sizeof buffer, 0);
    if (got > 0) {
      answer.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      return Handover::kRetry;  // it ended before it answered
    } else if (errno != EINTR) {
      error = "已有一个程序在运行，但它没有回应";
      return Handover::kNoAnswer;
    }
  }
  answer = answer.substr(0, answer.find('\n'));
  if (answer == kDone) return Handover::kDone;
  return Handover::kRetry;  // kClosing: it gave up its claim; take it
}

bool SingleInstance::Listen(std::string& error) {
  // Holding the lock means no other program listens here: a socket file
  // left is from a program that was killed.
  if (unlink(socket_path_.c_str()) != 0 && errno != ENOENT) {
    error = Reason(socket_path_);
    return false;
  }
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) {
    error = Reason("socket");
    return false;
  }
  const sockaddr_un address = AddressOf(socket_path_);
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd.get(), 16) != 0) {
    error = Reason(socket_path_);
    return false;
  }
  listen_fd_ = fd.release();
  listen_source_ = g_unix_fd_add(listen_fd_, G_IO_IN, &Callbacks::Incoming, this);
  return true;
}

void SingleInstance::AcceptAll() {
  while (true) {
    if (connections_.size() >= kMostWaiting) {
      if (listen_source_) g_source_remove(std::exchange(listen_source_, 0u));
      return;  // watched again when one of them ends (Drop)
    }
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // The connection stays in the queue, so the socket stays readable:
      // without a pause the loop would try again at once, for ever. Said
      // once, not for every try, until accepting works again.
      if (pause_ms_ == 0)
        g_printerr("%s（暂停接受新的连接，稍后再试）\n", Reason("accept").c_str());
      PauseAccepting();
      return;
    }
    pause_ms_ = 0;
    if (!SameUser(fd)) {
      close(fd);
      NoteRefused();
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->owner = this;
    connection->fd = fd;
    Connection* c = connection.get();
    c->read_source = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                   &Callbacks::Readable, c);
    c->timeout_source = g_timeout_add(kRequestTimeoutMs, &Callbacks::TimedOut, c);
    connections_.push_back(std::move(connection));
  }
}

void SingleInstance::NoteRefused() {
  // Another user can connect as fast as we refuse: the log would grow by
  // thousands of lines a second.
  const std::int64_t now = g_get_monotonic_time();
  if (refused_said_at_us_ != 0 &&
      now - refused_said_at_us_ < std::int64_t(refused_log_period_ms_) * 1000) {
    ++refused_unsaid_;
    return;
  }
  if (refused_unsaid_ > 0)
    g_printerr("%s: 拒绝了另一个用户的连接（上次记下以来又拒绝了 %u 次）\n", socket_path_.c_str(),
               refused_unsaid_);
  else
    g_printerr("%s: 拒绝了另一个用户的连接\n", socket_path_.c_str());
  refused_said_at_us_ = now;
  refused_unsaid_ = 0;
}

void SingleInstance::PauseAccepting() {
  pause_ms_ = pause_ms_ == 0 ? kFirstPauseMs : std::min(pause_ms_ * 2, kLongestPauseMs);
  if (listen_source_) g_source_remove(std::exchange(listen_source_, 0u));
  if (!resume_source_) resume_source_ = g_timeout_add(pause_ms_, &Callbacks::Resume, this);
}

void SingleInstance::ResumeAccepting() {
  if (listen_fd_ >= 0 && !listen_source_)
    listen_source_ = g_unix_fd_add(listen_fd_, G_IO_IN, &Callbacks::Incoming, this);
}

bool SingleInstance::ReadFrom(Connection* c) {
  char buffer[256];
  const ssize_t got = recv(c->fd, buffer, sizeof buffer, 0);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
  if (got > 0) {
    c->line.append(buffer, static_cast<std::size_t>(got));
    if (c->line.find('\n') == std::string::npos && c->line.size() <= kMaxLine) return true;
  }
  c->read_source = 0;  // the caller's source ends here
  const std::size_t end = c->line.find('\n');
  if (got > 0 && end != std::string::npos)
    Answer(c, c->line.substr(0, end));
  else
    Drop(c);  // it hung up, failed or sent too much
  return false;
}

void SingleInstance::Answer(Connection* c, const std::string& request) {
  std::string startup_id;
  if (request.rfind(kActivate, 0) != 0 ||
      (request.size() > sizeof kActivate - 1 && request[sizeof kActivate - 1] != ' ')) {
    Drop(c);
    return;
  }
  if (request.size() > sizeof kActivate)
    startup_id = CleanStartupId(request.substr(sizeof kActivate));
  bool shown = false;
  try {
    shown = on_activate && on_activate(startup_id);
  } catch (const std::exception& e) {
    g_printerr("%s\n", e.what());
  }
  const std::string answer = std::string(shown ? kDone : kClosing) + "\n";
  if (send(c->fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
    g_printerr("%s\n", Reason("send").c_str());
  Drop(c);
  // No window to bring forward: let the later start be the program.
  if (!shown) Release();
}

void SingleInstance::Drop(Connection* c) {
  if (c->read_source) g_source_remove(c->read_source);
  if (c->timeout_source) g_source_remove(c->timeout_source);
  close(c->fd);
  connections_.remove_if([c](const std::unique_ptr<Connection>& held) { return held.get() == c; });
  if (!resume_source_) ResumeAccepting();
}

void SingleInstance::Release() {
  while (!connections_.empty()) Drop(connections_.front().get());
  if (listen_source_) g_source_remove(std::exchange(listen_source_, 0u));
  if (resume_source_) g_source_remove(std::exchange(resume_source_, 0u));
  pause_ms_ = 0;
  if (listen_fd_ >= 0) {
    close(std::exchange(listen_fd_, -1));
    // Still under the lock: no other program's socket can be here yet.
    if (unlink(socket_path_.c_str()) != 0 && errno != ENOENT)
      g_printerr("%s\n", Reason(socket_path_).c_str());
  }
  if (lock_fd_ >= 0) close(std::exchange(lock_fd_, -1));
}

}  // namespace platform
