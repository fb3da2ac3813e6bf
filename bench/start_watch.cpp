// Starts a program and times it from the outside, the way a user sees it:
// from exec until its window is mapped, until the pages it asks for at
// start reached the server (from the server's log), and until those pages'
// colours are on the screen; then, once it has been idle for a while, the
// memory (PSS and USS) of the program and of every process it started, and
// the CPU they used while idle.
//
//   bench_start_watch [options] -- COMMAND [ARGS...]
//     --class NAME        window class (res_name or res_class) of the window
//     --probe X,Y,RRGGBB  a pixel of that window and the colour it must show
//                         once loaded; negative X or Y count from the right
//                         or bottom edge (repeatable)
//     --log FILE          a server log to watch ...
//     --request TEXT      ... for a line containing TEXT (repeatable)
//     --idle SECONDS      pause between loaded and the idle window, for the
//                         pages to settle (5)
//     --idle-window S     the window the idle CPU is measured over, after that
//                         pause and before the memory reading (20)
//     --timeout SECONDS   give up after this long (60)
//
// Prints "key value" lines: mapped_ms, requested_ms, loaded_ms, pss_kib,
// uss_kib, alone_pss_kib and alone_uss_kib (the same as if these processes
// were alone on the machine; only when run as root), processes,
// idle_cpu_pct (per cent of one CPU, all processes together), how loaded
// the machine was during that window: others_cpu_pct (the CPU of every
// other process, per cent of one CPU) and load_avg (the one-minute load
// average at its end), and one
// "process PID NAME PSS_KIB USS_KIB ALONE_PSS_KIB ALONE_USS_KIB" line per
// process, then (as root) one "mapping PID ALONE_PSS_KIB ALONE_USS_KIB WHAT"
// line for each file or kind of memory it maps. Exit status 0, or 2 with a
// message on standard error when the program did not get there in time. The program and everything
// it started is ended before this returns: this helper is their subreaper, so no process escapes
// it.
#include "alone_memory.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::AloneMemory;
using bench::AloneOf;
using bench::Memory;

struct Probe {
  int x, y;
  int r, g, b;
};

struct Options {
  std::string window_class;
  std::vector<Probe> probes;
  std::string log;
  std::vector<std::string> requests;
  double idle_seconds = 5;
  double idle_window_seconds = 20;
  double timeout_seconds = 60;
  std::vector<char*> command;
};

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "bench_start_watch: %s\n", why);
  std::fprintf(stderr,
               "usage: bench_start_watch [--class NAME] [--probe X,Y,RRGGBB]... [--log FILE]"
               " [--request TEXT]... [--idle S] [--idle-window S] [--timeout S] -- COMMAND"
               " [ARGS...]\n");
  std::exit(64);
}

Options Parse(int argc, char** argv) {
  Options o;
  int i = 1;
  auto value = [&](const char* name) -> std::string {
    if (i + 1 >= argc) Usage((std::string(name) + " needs a value").c_str());
    return argv[++i];
  };
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      for (++i; i < argc; ++i) o.command.push_back(argv[i]);
      break;
    } else if (a == "--class") {
      o.window_class = value("--class");
    } else if (a == "--probe") {
      Probe p{};
      unsigned rgb = 0;
      std::string v = value("--probe");
      if (std::sscanf(v.c_str(), "%d,%d,%x", &p.x, &p.y, &rgb) != 3)
        Usage(("bad probe " + v + " (want X,Y,RRGGBB)").c_str());
      p.r = (rgb >> 16) & 0xff;
      p.g = (rgb >> 8) & 0xff;
      p.b = rgb & 0xff;
      o.probes.push_back(p);
    } else if (a == "--log") {
      o.log = value("--log");
    } else if (a == "--request") {
      o.requests.push_back(value("--request"));
    } else if (a == "--idle") {
      o.idle_seconds = std::atof(value("--idle").c_str());
    } else if (a == "--idle-window") {
      o.idle_window_seconds = std::atof(value("--idle-window").c_str());
    } else if (a == "--timeout") {
      o.timeout_seconds = std::atof(value("--timeout").c_str());
    } else {
      Usage(("unknown option " + a).c_str());
    }
  }
  if (o.command.empty()) Usage("no command given");
  if (o.window_class.empty()) Usage("--class is required");
  o.command.push_back(nullptr);
  return o;
}

// Windows come and go while we look at them; a request about one that is
// already gone is not an error here.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

bool HasClass(Display* dpy, Window w, const std::string& name) {
  XClassHint hint{};
  if (!XGetClassHint(dpy, w, &hint)) return false;
  bool match = (hint.res_name && strcasecmp(hint.res_name, name.c_str()) == 0) ||
               (hint.res_class && strcasecmp(hint.res_class, name.c_str()) == 0);
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

// The colour at a root-window position.
bool PixelAt(Display* dpy, int x, int y, int& r, int& g, int& b) {
  Window root = DefaultRootWindow(dpy);
  XImage* image = XGetImage(dpy, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  unsigned long pixel = XGetPixel(image, 0, 0);
  auto channel = [&](unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<int>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
  };
  r = channel(image->red_mask);
  g = channel(image->green_mask);
  b = channel(image->blue_mask);
  XDestroyImage(image);
  return true;
}

bool ProbesMatch(Display* dpy, Window w, const std::vector<Probe>& probes) {
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(dpy, w, &attrs) || attrs.map_state != IsViewable) return false;
  Window child;
  int left = 0, top = 0;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &left, &top, &child);
  constexpr int kTolerance = 12;
  for (const Probe& p : probes) {
    int x = p.x >= 0 ? p.x : attrs.width + p.x;
    int y = p.y >= 0 ? p.y : attrs.height + p.y;
    int r, g, b;
    if (!PixelAt(dpy, left + x, top + y, r, g, b)) return false;
    if (std::abs(r - p.r) > kTolerance || std::abs(g - p.g) > kTolerance ||
        std::abs(b - p.b) > kTolerance)
      return false;
  }
  return true;
}

// Reads what was appended to a log since the last call and ticks off the
// requests it mentions.
class LogWatch {
 public:
  LogWatch(std::string path, std::vector<std::string> wanted)
      : path_(std::move(path)), wanted_(wanted.begin(), wanted.end()) {
    active_ = !path_.empty() && !wanted_.empty();
    if (!active_) return;
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    offset_ = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  }
  bool active() const { return active_; }
  bool Done() {
    if (!active_ || wanted_.empty()) return true;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return false;
    in.seekg(offset_);
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only whole lines; a line being written is read next time.
    std::size_t end = chunk.rfind('\n');
    if (end == std::string::npos) return false;
    offset_ += static_cast<std::streamoff>(end + 1);
    std::istringstream lines(chunk.substr(0, end + 1));
    for (std::string line; std::getline(lines, line);) {
      for (auto it = wanted_.begin(); it != wanted_.end();) {
        if (line.find(*it) != std::string::npos)
          it = wanted_.erase(it);
        else
          ++it;
      }
    }
    return wanted_.empty();
  }

 private:
  std::string path_;
  std::set<std::string> wanted_;
  std::streamoff offset_ = 0;
  bool active_ = false;
};

// Every process below this one, with its parent.
std::map<pid_t, pid_t> Descendants() {
  std::map<pid_t, pid_t> parent;
  DIR* proc = opendir("/proc");
  if (!proc) return {};
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (*end || pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and brackets: the fields follow the last ')'.
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state;
    int ppid;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (state == 'Z') continue;
    parent[static_cast<pid_t>(pid)] = ppid;
  }
  closedir(proc);
  std::map<pid_t, pid_t> below;
  std::set<pid_t> reached{getpid()};
  for (bool grew = true; grew;) {
    grew = false;
    for (auto [pid, ppid] : parent) {
      if (reached.count(ppid) && !reached.count(pid)) {
        reached.insert(pid);
        below[pid] = ppid;
        grew = true;
      }
    }
  }
  return below;
}

std::string ProcessName(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name.empty() ? "?" : name;
}

std::optional<Memory> MemoryOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  Memory m;
  bool found = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Pss:", 0) == 0) {
      m.pss_kib = std::atol(line.c_str() + 4);
      found = true;
    } else if (line.rfind("Private_Clean:", 0) == 0) {
      m.uss_kib += std::atol(line.c_str() + 14);
    } else if (line.rfind("Private_Dirty:", 0) == 0) {
      m.uss_kib += std::atol(line.c_str() + 14);
    }
  }
  if (!found) return std::nullopt;  // a kernel thread or a process that just ended
  return m;
}

// CPU time (ns) the process has run, from the scheduler's own account
// (finer than the clock ticks of /proc/PID/stat).
long long CpuNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  in >> ns;
  return ns;
}

// CPU time of every process below this one, by pid.
std::map<pid_t, long long> CpuOfAll() {
  std::map<pid_t, long long> cpu;
  for (auto [pid, ppid] : Descendants()) cpu[pid] = CpuNs(pid);
  return cpu;
}

// CPU time (ns) the whole machine has been busy, from /proc/stat: all but
// the idle and I/O-wait time of every CPU.
long long MachineBusyNs() {
  std::ifstream in("/proc/stat");
  std::string cpu;
  long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
  in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
  return (user + nice + system + irq + softirq + steal) * (1000000000LL / sysconf(_SC_CLK_TCK));
}

void ReapAll() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// Ends the program, then whatever it left behind, by process id.
void EndAll(pid_t child) {
  auto wait_until = [](double seconds, auto done) {
    for (double until = Now() + seconds; Now() < until; usleep(20000)) {
      ReapAll();
      if (done()) return true;
    }
    return false;
  };
  if (child > 0) {
    kill(child, SIGTERM);
    wait_until(5, [&] { return kill(child, 0) != 0; });
  }
  // The engine's processes end by themselves once the program is gone.
  if (wait_until(1, [] { return Descendants().empty(); })) return;
  for (int sig : {SIGTERM, SIGKILL}) {
    for (auto [pid, ppid] : Descendants()) kill(pid, sig);
    if (wait_until(2, [] { return Descendants().empty(); })) return;
  }
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  // Orphans of the program (processes whose parent ended) come to us, so
  // all of them are counted and all of them are ended.
  prctl(PR_SET_CHILD_SUBREAPER, 1);

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "bench_start_watch: cannot open display %s\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(DISPLAY not set)");
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);
  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);
  LogWatch log(options.log, options.requests);

  const double start = Now();
  pid_t child = fork();
  if (child < 0) {
    std::perror("bench_start_watch: fork");
    return 2;
  }
  if (child == 0) {
    close(ConnectionNumber(dpy));
    execvp(options.command[0], options.command.data());
    std::fprintf(stderr, "bench_start_watch: cannot run %s: %s\n", options.command[0],
                 std::strerror(errno));
    _exit(127);
  }

  double mapped = 0, requested = 0, loaded = 0;
  Window window = 0;
  std::string failure;
  const double deadline = start + options.timeout_seconds;
  while (!(mapped && loaded && (requested || !log.active()))) {
    if (Now() > deadline) {
      failure = !mapped   ? "no window of class " + options.window_class + " was mapped"
                : !loaded ? "the window never showed the expected colours"
                          : "the server never logged the expected requests";
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      failure = "the program ended early (" + DescribeStatus(status) + ")";
      child = -1;
      break;
    }
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, 2);
    while (XPending(dpy)) {
      XEvent event;
      XNextEvent(dpy, &event);
      if (mapped) continue;
      if (event.type == CreateNotify) {
        // Its own map is reported to its parent, which after reparenting is
        // the window manager's frame, not the root: listen on the window.
        Window w = event.xcreatewindow.window;
        XSelectInput(dpy, w, StructureNotifyMask);
        XWindowAttributes attrs{};
        if (XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state != IsUnmapped &&
            HasClass(dpy, w, options.window_class)) {
          mapped = Now();
          window = w;
        }
      } else if (event.type == MapNotify) {
        Window w = event.xmap.window;
        if (HasClass(dpy, w, options.window_class)) {
          mapped = Now();
          window = w;
        }
      }
    }
    if (mapped && !loaded && ProbesMatch(dpy, window, options.probes)) loaded = Now();
    if (!requested && log.active() && log.Done()) requested = Now();
  }

  if (failure.empty()) {
    XSelectInput(dpy, root, NoEventMask);
    XSync(dpy, True);
    // The pages settle; then what an idle program costs, beside what the
    // rest of the machine did meanwhile.
    usleep(static_cast<useconds_t>(options.idle_seconds * 1e6));
    const std::map<pid_t, long long> cpu_before = CpuOfAll();
    const long long machine_before = MachineBusyNs();
    const double idle_from = Now();
    usleep(static_cast<useconds_t>(options.idle_window_seconds * 1e6));
    long long cpu_ns = 0;
    for (auto [pid, ns] : CpuOfAll()) {
      auto before = cpu_before.find(pid);
      cpu_ns += ns - (before == cpu_before.end() ? 0 : before->second);
    }
    const double window = Now() - idle_from;
    const long long others_ns = std::max(0LL, MachineBusyNs() - machine_before - cpu_ns);
    const double idle_cpu_pct = cpu_ns / 1e9 / window * 100;
    const double others_cpu_pct = others_ns / 1e9 / window * 100;
    double load[1] = {0};
    getloadavg(load, 1);
    long total = 0, total_uss = 0, total_alone_pss = 0, total_alone_uss = 0;
    int count = 0;
    std::ostringstream rows;
    std::vector<pid_t> pids;
    for (auto [pid, ppid] : Descendants()) pids.push_back(pid);
    std::map<pid_t, AloneOf> alone = AloneMemory(pids);
    for (pid_t pid : pids) {
      std::optional<Memory> memory = MemoryOf(pid);
      if (!memory) continue;
      total += memory->pss_kib;
      total_uss += memory->uss_kib;
      const AloneOf& own = alone[pid];
      total_alone_pss += own.total.pss_kib;
      total_alone_uss += own.total.uss_kib;
      ++count;
      rows << "process " << pid << ' ' << ProcessName(pid) << ' ' << memory->pss_kib << ' '
           << memory->uss_kib << ' ' << own.total.pss_kib << ' ' << own.total.uss_kib << '\n';
      for (const auto& [what, m] : own.by_mapping)
        rows << "mapping " << pid << ' ' << m.pss_kib << ' ' << m.uss_kib << ' ' << what << '\n';
    }
    std::printf("mapped_ms %.1f\n", (mapped - start) * 1e3);
    if (log.active()) std::printf("requested_ms %.1f\n", (requested - start) * 1e3);
    std::printf("loaded_ms %.1f\n", (loaded - start) * 1e3);
    std::printf("pss_kib %ld\nuss_kib %ld\n", total, total_uss);
    if (total_alone_pss)
      std::printf("alone_pss_kib %ld\nalone_uss_kib %ld\n", total_alone_pss, total_alone_uss);
    std::printf(
        "processes %d\nidle_cpu_pct %.3f\nidle_window_s %.1f\nothers_cpu_pct %.1f\n"
        "load_avg %.2f\n%s",
        count, idle_cpu_pct, window, others_cpu_pct, load[0], rows.str().c_str());
    std::fflush(stdout);
  }
  EndAll(child);
  XCloseDisplay(dpy);
  if (!failure.empty()) {
    std::fprintf(stderr, "bench_start_watch: %s after %.1f s\n", failure.c_str(), Now() - start);
    return 2;
  }
  return 0;
}
