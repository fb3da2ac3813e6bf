// Shows the program's three pages (the portal's in the main pane, the
// company site's in the showcase and the side panel) on the program's own
// web engine, in one of two process layouts, and prints the memory of every
// process it started once they are idle:
//   shared    every view related to the first: one web process
//   per-site  the portal's view on its own, the company site's two related
//             to each other: a web process per site (the program's layout)
// Usage: bench_process_layout shared|per-site IDLE_SECONDS URL...
// Output: one line per process, "name pss_kib uss_kib alone_pss_kib
// alone_uss_kib" (the last two as if these processes were alone on the
// machine; 0 unless run as root).
#include <dirent.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "alone_memory.h"
#include "browser/engine_processes_on_exit.h"
#include "browser/processes/process_stat.h"
#include "browser/web_engine.h"

namespace {

std::map<pid_t, pid_t> Parents() {
  std::map<pid_t, pid_t> parents;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    const pid_t pid = std::atoi(entry->d_name);
    browser::ProcessStat stat;
    if (pid > 0 && browser::ReadStat(pid, &stat)) parents[pid] = stat.parent;
  }
  if (proc) closedir(proc);
  return parents;
}

std::string Name(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// Pss and Private_Clean + Private_Dirty, in KiB.
void Memory(pid_t pid, long* pss, long* uss) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  *pss = *uss = 0;
  while (std::getline(in, line)) {  // the first line names the range
    std::istringstream fields(line);
    std::string key;
    long value = 0;
    if (!(fields >> key >> value)) continue;
    if (key == "Pss:") *pss = value;
    if (key == "Private_Clean:" || key == "Private_Dirty:") *uss += value;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "usage: %s shared|per-site IDLE_SECONDS URL...\n", argv[0]);
    return 2;
  }
  const bool shared = std::strcmp(argv[1], "shared") == 0;
  const double idle = std::atof(argv[2]);
  const browser::WebEngine engine = browser::MakeWebEngine();

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 930, 500);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  std::vector<WebKitWebView*> views;
  std::map<std::string, WebKitWebView*> first_of_site;
  for (int i = 3; i < argc; ++i) {
    GUri* uri = g_uri_parse(argv[i], G_URI_FLAGS_NONE, nullptr);
    const std::string site = uri ? std::to_string(g_uri_get_port(uri)) : "";
    if (uri) g_uri_unref(uri);
    WebKitWebView* related = shared ? (views.empty() ? nullptr : views.front())
                                    : (first_of_site.count(site) ? first_of_site[site] : nullptr);
    GtkWidget* view =
        related ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                          engine.settings.get(), nullptr))
                : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.context.get(),
                                          "settings", engine.settings.get(), nullptr));
    gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
    views.push_back(WEBKIT_WEB_VIEW(view));
    if (!first_of_site.count(site)) first_of_site[site] = WEBKIT_WEB_VIEW(view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[i]);
  }
  gtk_widget_show_all(window);

  const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  auto loading = [&] {
    for (WebKitWebView* view : views)
      if (webkit_web_view_is_loading(view) || !webkit_web_view_get_uri(view)) return true;
    return false;
  };
  while ((loading() || g_get_monotonic_time() < deadline - 29 * G_USEC_PER_SEC) &&
         g_get_monotonic_time() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  const gint64 until = g_get_monotonic_time() + gint64(idle * G_USEC_PER_SEC);
  while (g_get_monotonic_time() < until) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(10000);
  }

  auto parents = Parents();
  std::vector<pid_t> pids, todo{getpid()};
  while (!todo.empty()) {
    const pid_t pid = todo.back();
    todo.pop_back();
    pids.push_back(pid);
    for (const auto& [child, parent] : parents)
      if (parent == pid) todo.push_back(child);
  }
  std::map<pid_t, bench::AloneOf> alone = bench::AloneMemory(pids);
  for (pid_t pid : pids) {
    long pss, uss;
    Memory(pid, &pss, &uss);
    std::printf("%s %ld %ld %ld %ld\n", Name(pid).c_str(), pss, uss, alone[pid].total.pss_kib,
                alone[pid].total.uss_kib);
  }
  std::fflush(stdout);
  gtk_widget_destroy(window);
  browser::EndEngineProcesses();
  return 0;
}
