// Pop-up storm: one click on a page that calls window.open in a loop.
//
// Builds the main window's arrangement (a main pane "w" whose pop-ups are
// handed to a hidden catcher "w2", whose top-page web navigations are sent to
// the main pane), loads a local storm page, clicks its button and prints the
// total memory of the program and all its engine processes (PSS, sampled
// every 100 ms from /proc/*/smaps_rollup on a thread of its own): at the
// start, at its peak, and 30 s after the last pop-up, plus the longest stall
// of the main loop.
//
// Usage: popup_storm [--count N] [--after SECONDS]   (needs $DISPLAY)
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "browser/webkit_pane.h"
#include "browser/webkit_pane_factory.h"

namespace {

using Clock = std::chrono::steady_clock;

// --- memory -----------------------------------------------------------------

std::map<pid_t, pid_t> ParentsOfAll() {
  // Takes one snapshot of /proc as a child-to-parent map, so that TotalPssMiB can follow ancestry
  // without reading a stat file again for each step.
  std::map<pid_t, pid_t> parents;
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    // atoi gives 0 for entries such as "self" or "meminfo", so only the numeric process folders
    // get past the next check.
    const pid_t pid = atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name stands in brackets and may itself hold spaces or brackets, so the fields
    // are counted from the last ')'. For "42 (a b) S 7 ..." the rest begins at "S 7", giving state
    // S and parent 7. A process that ended since readdir leaves an empty line and is skipped.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t parent = 0;
    rest >> state >> parent;
    parents[pid] = parent;
  }
  closedir(proc);
  return parents;
}

// The kernel has already summed the mappings in smaps_rollup, so one line is enough. atol skips
// the padding and stops at the unit. A process that has ended or can't be read counts as 0.
long PssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Pss:", 0) == 0) return atol(line.c_str() + 4);
  return 0;
}

// The kernel cuts comm to 15 characters, so long engine process names appear shortened in the
// report.
std::string NameOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// PSS of this process and all its descendants (web, network and sandbox
// processes), in MiB; `detail` gets "name pss" per process.
double TotalPssMiB(pid_t root, pid_t exclude, int* processes, std::string* detail = nullptr) {
  const auto parents = ParentsOfAll();
  long total = 0;
  int count = 0;
  for (const auto& [pid, parent] : parents) {
    pid_t p = pid;
    bool ours = false;
    // Climbs from each process towards the root. The excluded pid is tested on the way up, so its
    // children drop out too: with root 100 and exclude 101, a child 102 of 101 stops at 101 and is
    // not counted. The depth limit ends the climb even if a changing /proc gave an inconsistent
    // map.
    for (int depth = 0; depth < 16 && p > 1; ++depth) {
      if (p == exclude) break;
      if (p == root) { ours = true; break; }
      auto it = parents.find(p);
      if (it == parents.end()) break;
      p = it->second;
    }
    if (!ours) continue;
    const long pss = PssKiB(pid);
    total += pss;
    ++count;
    // Whole MiB, rounded down: 1535 KiB is listed as 1 MiB, so these lines can add up to less than
    // the total.
    if (detail) *detail += "    " + NameOf(pid) + " " + std::to_string(pss / 1024) + " MiB\n";
  }
  if (processes) *processes = count;
  return total / 1024.0;
}

// Samples on its own thread from construction until destruction, so readings go on while the main
// loop is stalled. The mutex guards the last reading, the peak and the process maximum; the
// getters return copies taken under it.
class Sampler {
 public:
  Sampler(pid_t exclude) : exclude_(exclude), thread_([this] { Loop(); }) {}
  ~Sampler() {
    stop_ = true;
    // Waits for the sample in progress and its 100 ms pause, as the thread uses the members until
    // it returns.
    thread_.join();
  }
  double Now() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
  }
  // Peak since the last call of ResetPeak.
  double Peak() {
    std::lock_guard<std::mutex> lock(mutex_);
    return peak_;
  }
  int MaxProcesses() {
    std::lock_guard<std::mutex> lock(mutex_);
    return max_processes_;
  }
  void ResetPeak() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The peak restarts from the latest reading, not from 0, so it is meaningful before the next
    // sample. The process maximum does stay 0 until then.
    peak_ = last_;
    max_processes_ = 0;
  }

 private:
  void Loop() {
    while (!stop_) {
      int processes = 0;
      // Measured before the lock is taken: walking /proc is slow, and holding the mutex meanwhile
      // would make the main thread wait in Now or Peak and distort the stall figure.
      const double now = TotalPssMiB(getpid(), exclude_, &processes);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        last_ = now;
        peak_ = std::max(peak_, now);
        max_processes_ = std::max(max_processes_, processes);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  pid_t exclude_;
  std::mutex mutex_;
  double last_ = 0, peak_ = 0;
  int max_processes_ = 0;
  std::atomic<bool> stop_{false};
  // Must stay the last member: members are initialised in declaration order, and Loop uses all the
  // others as soon as the thread starts.
  std::thread thread_;
};

// --- the local storm site -----------------------------------------------------

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the zeroed address is 0, which asks the kernel to choose a free one; getsockname
  // then reads back the choice. Closing the socket releases the port for the web server.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  close(fd);
  return port;
}

// Writes both pages, then starts the server as a child process. The caller owns the returned pid
// and has to end and reap it.
pid_t StartSite(const std::string& folder, int port, int count) {
  std::ofstream(folder + "/storm.html")
      << "<!DOCTYPE html><html><head><meta charset='utf-8'><title>storm</title></head><body>"
         "<button id='storm' style='width:100%;height:300px'"
         " onclick=\"for (let i = 0; i < " << count << "; ++i) window.open('/pop.html?i=' + i);\">"
         "open</button></body></html>";
  // A pop-up page of some weight: text, styles and a script, as a portal page has.
  std::ofstream pop(folder + "/pop.html");
  pop << "<!DOCTYPE html><html><head><meta charset='utf-8'><title>pop</title>"
         "<style>p{font:14px sans-serif;margin:4px}</style></head><body>";
  for (int i = 0; i < 200; ++i) pop << "<p>教学资源 第" << i << "条 lorem ipsum dolor sit amet</p>";
  pop << "<script>document.title = 'pop ' + location.search;</script></body></html>";
  // Flushes the page before the fork, so the server finds it whole and the child inherits no
  // buffered text.
  pop.close();
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    const std::string port_text = std::to_string(port);
    execlp("python3", "python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory",
           folder.c_str(), port_text.c_str(), nullptr);
    // Reached only if python3 could not be started. _exit leaves without running the exit handlers
    // inherited from the parent.
    _exit(127);
  }
  return pid;
}

// Keeps the GTK main loop running until the condition holds, and returns false on timeout. The
// iteration blocks until some event is due, so the deadline is noticed only when something wakes
// the loop; in main the 20 ms tick does that. A condition that is always false makes it a plain
// timed wait.
bool RunUntil(const std::function<bool()>& done, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  int count = 300;
  double after = 30;
  // Options are read in pairs, so a last option without a value is ignored: "--count 50 --after"
  // sets 50 and leaves the wait at 30 s.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--count")) count = atoi(argv[i + 1]);
    if (!strcmp(argv[i], "--after")) after = atof(argv[i + 1]);
  }
  char folder_template[] = "/tmp/velmaro-storm-XXXXXX";
  const std::string folder = g_mkdtemp(folder_template);
  // The engine's data of this run stays in the run's own folder.
  g_setenv("XDG_DATA_HOME", (folder + "/data").c_str(), TRUE);
  // Set before GTK and the engine start, because GLib remembers these folders once they have been
  // asked for.
  g_setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), TRUE);
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "popup_storm needs an X display ($DISPLAY)\n");
    return 2;
  }
  const int port = FreePort();
  const pid_t site = StartSite(folder, port, count);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  g_usleep(500 * 1000);

  Sampler memory(site);  // the site's own server is not the program

  browser::WebKitPaneFactory factory;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 929, 681);
  GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(window), layout);
  auto main_pane = factory.Create("w");
  auto catcher = factory.Create("w2");
  gtk_layout_put(GTK_LAYOUT(layout), main_pane->Host(), 0, 0);
  gtk_widget_set_size_request(main_pane->Host(), 900, 600);
  GtkWidget* hidden_panel = gtk_event_box_new();  // never shown, as in the main window
  gtk_container_add(GTK_CONTAINER(hidden_panel), catcher->Host());
  gtk_layout_put(GTK_LAYOUT(layout), hidden_panel, 0, 0);
  gtk_widget_show_all(window);
  // gtk_widget_show_all has just shown the panel as well, so the hiding has to come after it.
  gtk_widget_hide(hidden_panel);
  catcher->SetMuted(true);

  int new_windows = 0, forwarded = 0, completes = 0;
  main_pane->OnNewWindow2 = [&](browser::NewWindowArgs& a) {
    ++new_windows;
    a.browser = catcher->Application();
    catcher->PutVisible(false);
  };
  catcher->OnBeforeNavigate2 = [&](browser::BeforeNavigateArgs& a) {
    // Frames inside a page and addresses such as about:blank are left to the catcher and not
    // counted as forwarded.
    if (!a.top_level || (a.url.rfind("http://", 0) != 0 && a.url.rfind("https://", 0) != 0)) return;
    ++forwarded;
    main_pane->Navigate(a.url);
  };
  main_pane->OnDownloadComplete = [&] { ++completes; };

  // The main loop's longest stall, seen by a 20 ms tick.
  auto last_tick = Clock::now();
  double worst_stall = 0;
  bool measuring_stall = false;
  // g_timeout_add accepts only a plain function pointer, so the capturing function travels as its
  // data argument.
  g_timeout_add(20, [](gpointer data) -> gboolean {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_CONTINUE;
  }, new std::function<void()>([&] {
    const auto now = Clock::now();
    // The gap includes the normal interval: ticks at 1.000 s and 1.250 s record 250 ms, and a loop
    // that never stalls still reads about 20 ms.
    if (measuring_stall) worst_stall = std::max(worst_stall, Seconds(now - last_tick));
    last_tick = now;
  }));

  main_pane->Navigate(base + "/storm.html");
  if (!RunUntil([&] { return completes > 0; }, 30)) {
    fprintf(stderr, "the storm page did not load\n");
    return 1;
  }
  RunUntil([] { return false; }, 3);  // settle
  const double start = memory.Now();
  // Drops the peak reached while the storm page was loading, so the figures below belong to the
  // storm.
  memory.ResetPeak();
  std::string start_detail;
  TotalPssMiB(getpid(), site, nullptr, &start_detail);

  // The page counts from 0, so with 300 pop-ups the last address ends in i=299.
  const std::string last = base + "/pop.html?i=" + std::to_string(count - 1);
  const auto clicked = Clock::now();
  measuring_stall = true;
  // Restarts the gap at the click; otherwise the /proc walk just above would count as a stall.
  last_tick = clicked;
  webkit_web_view_evaluate_javascript(browser::ViewOf(*main_pane),
                                      "document.getElementById('storm').click()", -1, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  // The script call is asynchronous and its effects arrive through the main loop, so no completion
  // from the storm can be missed between the call and this line.
  const int completes_before = completes;
  // The address alone can change before the page is there, so a new completion and an idle view
  // are required as well.
  const bool arrived = RunUntil([&] {
    return main_pane->Location() == last && completes > completes_before &&
           webkit_web_view_is_loading(browser::ViewOf(*main_pane)) == FALSE;
  }, 120);
  const double storm_seconds = Seconds(Clock::now() - clicked);
  const double peak_during = memory.Peak();
  // Read before the idle wait, so processes that start later are not in this maximum.
  const int processes = memory.MaxProcesses();

  RunUntil([] { return false; }, after);
  measuring_stall = false;
  const double end = memory.Now();
  const double peak = std::max(peak_during, memory.Peak());
  std::string end_detail;
  TotalPssMiB(getpid(), site, nullptr, &end_detail);

  printf("pop-up storm: %d window.open calls from one click\n", count);
  printf("  new-window events      %d\n", new_windows);
  printf("  forwarded to main pane %d\n", forwarded);
  printf("  main pane on last      %s (%s)\n", arrived ? "yes" : "NO", main_pane->Location().c_str());
  printf("  time to last pop-up    %.2f s\n", storm_seconds);
  printf("  longest main-loop stall %.0f ms\n", worst_stall * 1000);
  printf("  processes (max)        %d\n", processes);
  printf("  PSS start              %.0f MiB\n", start);
  // The bounds are printed for the reader only; exceeding them does not change the exit status.
  printf("  PSS peak               %.0f MiB  (+%.0f MiB; bound +400)\n", peak, peak - start);
  printf("  PSS %.0f s later        %.0f MiB  (%+.0f MiB; bound 50)\n", after, end, end - start);
  printf("  by process at the start:\n%s  and at the end:\n%s", start_detail.c_str(), end_detail.c_str());

  main_pane.reset();
  catcher.reset();
  gtk_widget_destroy(window);
  kill(site, SIGTERM);
  // Reaps the server, so it has stopped using the folder before that is deleted.
  waitpid(site, nullptr, 0);
  const std::string cleanup = "rm -rf '" + folder + "'";
  if (system(cleanup.c_str()) != 0) fprintf(stderr, "could not remove %s\n", folder.c_str());
  // Success means the main pane ended on the last pop-up in time, whatever the memory figures say.
  return arrived ? 0 : 1;
}
