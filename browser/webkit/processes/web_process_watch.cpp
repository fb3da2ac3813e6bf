#include "browser/processes/web_process_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "browser/engine_processes_on_exit.h"
#include "browser/processes/web_process_trees.h"

// Why a process of its own: killed outright, the program can do nothing,
// and the engine neither starts its web processes to die with the program
// (no parent-death signal for the sandbox) nor ends one whose page spins:
// the web process sees its connection close at once, but waits 10 s for
// its busy main thread before it exits by itself. The watch is a child
// forked before anything else runs, so it holds almost none of the
// program's memory; it is given a process descriptor (pidfd) of each web
// process as that starts, which always names that very process, never a
// later one given the same number, and kills those when the program's end
// of their socket closes, however the program ended.

namespace browser {
namespace {

constexpr int kMostWatched = 256;
// Process-wide, as what it keeps: one watch process is forked for the
// program, before any engine exists, and it watches the web processes of
// every engine the program makes.
int g_watch = -1;  // the program's end of the socket; -1 without a watch

// What the watch runs, in the child, until the program is gone. Only
// system calls from here on (the program may have had threads): no
// allocation, no locks.
[[noreturn]] void Watch(int socket) {
  prctl(PR_SET_NAME, "velmaro-watch");
  // What a terminal sends the whole group (Ctrl+C, a hang-up) the program
  // answers itself; the watch stays until the program has gone.
  signal(SIGINT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  [[maybe_unused]] const int in_root = chdir("/");  // holds no folder busy
  if (socket != 3) {
    dup2(socket, 3);
    close(socket);
  }
  // Nothing of the program's stays open here, its display connection
  // included: only the terminal's three and the socket.
  if (syscall(SYS_close_range, 4u, ~0u, 0u) != 0)
    for (int fd = 4; fd < 65536; ++fd) close(fd);
  pollfd watched[1 + kMostWatched];
  int count = 0;
  watched[0] = {3, POLLIN, 0};
  while (true) {
    if (poll(watched, nfds_t(1 + count), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A web process that has ended needs watching no more.
    for (int i = count; i >= 1; --i)
      if (watched[i].revents) {
        close(watched[i].fd);
        watched[i] = watched[count--];
      }
    if (!watched[0].revents) continue;
    char byte;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(16 * sizeof(int))];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(3, &message, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the program is gone
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      const int n = int((c->cmsg_len - CMSG_LEN(0)) / sizeof(int));
      for (int i = 0; i < n; ++i) {
        int fd;
        std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
        if (count < kMostWatched) {
          watched[++count] = {fd, POLLIN, 0};
        } else {
          close(fd);
          constexpr char kFull[] = "velmaro: too many web processes to watch\n";
          [[maybe_unused]] const ssize_t said = write(2, kFull, sizeof kFull - 1);
        }
      }
    }
  }
  for (int i = 1; i <= count; ++i)
    syscall(SYS_pidfd_send_signal, watched[i].fd, SIGKILL, nullptr, 0u);
  _exit(0);
}

// Web processes already handed to the watch, by number (of every engine,
// as the watch is the program's); pruned of those that have ended.
std::set<pid_t>& Sent() {
  static std::set<pid_t> sent;
  return sent;
}

void StopWatching(const char* why) {
  g_warning(
      "the watch over the web processes stopped (%s): a program killed outright may "
      "leave one running for some seconds",
      why);
  close(g_watch);
  g_watch = -1;
}

void SendNewWebProcesses() {
  if (g_watch < 0) return;
  const std::vector<pid_t> found = WebProcessTrees();
  std::set<pid_t> live(found.begin(), found.end());
  std::erase_if(Sent(), [&](pid_t pid) { return !live.count(pid); });
  std::vector<std::pair<pid_t, int>> opened;
  for (pid_t pid : found) {
    if (Sent().count(pid)) continue;
    const int fd = int(syscall(SYS_pidfd_open, pid, 0u));
    if (fd >= 0) opened.push_back({pid, fd});
  }
  if (opened.empty()) return;
  // Still below us once its descriptor is open: the descriptor names that
  // process, not one that took a freed number meanwhile.
  const std::vector<pid_t> again = WebProcessTrees();
  std::vector<int> fds;
  for (const auto& [pid, fd] : opened) {
    if (std::find(again.begin(), again.end(), pid) != again.end()) {
      fds.push_back(fd);
      Sent().insert(pid);
    } else {
      close(fd);
    }
  }
  for (std::size_t at = 0; at < fds.size(); at += 16) {
    const std::size_t n = std::min<std::size_t>(16, fds.size() - at);
    char byte = 'p';
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(16 * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(n * sizeof(int));
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(n * sizeof(int));
    std::memcpy(CMSG_DATA(c), fds.data() + at, n * sizeof(int));
    if (sendmsg(g_watch, &message, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        // The watch is behind: these are sent again at the next look.
        for (std::size_t i = at; i < fds.size(); ++i)
          for (const auto& [pid, fd] : opened)
            if (fd == fds[i]) Sent().erase(pid);
      } else {
        StopWatching(g_strerror(errno));
      }
      break;
    }
  }
  for (int fd : fds) close(fd);
}

}  // namespace

void WatchForAKilledProgram() {
  if (g_watch >= 0) return;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    g_warning("no watch over the web processes: %s", g_strerror(errno));
    return;
  }
  const pid_t child = fork();
  if (child < 0) {
    g_warning("no watch over the web processes: %s", g_strerror(errno));
    close(ends[0]);
    close(ends[1]);
    return;
  }
  if (child == 0) {
    close(ends[0]);
    Watch(ends[1]);
  }
  close(ends[1]);
  g_watch = ends[0];
  // Reaped if it ends first (killed by someone): said, and not used again.
  g_child_watch_add(
      child,
      +[](GPid, gint, gpointer) {
        if (g_watch >= 0) StopWatching("it ended");
      },
      nullptr);
}

void HandWebProcessesToTheWatch() {
  if (g_watch < 0) return;
  // An emission hook is installed on the signal itself, for every view of
  // every engine: once for the program.
  static bool hooked = false;
  if (std::exchange(hooked, true)) return;
  // Each web process has a page by the time one of its loads is told; one
  // look for new ones once the burst of load events is over.
  g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);  // its signals exist from now on, for good
  g_signal_add_emission_hook(
      g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW), 0,
      +[](GSignalInvocationHint*, guint, const GValue*, gpointer) {
        static guint pending = 0;  // the one look after the hook's burst
        if (!pending)
          pending = g_idle_add(
              +[](gpointer) {
                pending = 0;
                SendNewWebProcesses();
                return gboolean(G_SOURCE_REMOVE);
              },
              nullptr);
        return gboolean(TRUE);  // stays for every later load
      },
      nullptr, nullptr);
}

}  // namespace browser
