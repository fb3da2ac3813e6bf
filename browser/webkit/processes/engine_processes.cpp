#include "browser/engine_processes_on_exit.h"

#include <dirent.h>
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "browser/processes/process_stat.h"
#include "browser/processes/web_process_trees.h"

namespace browser {
namespace {

std::map<pid_t, ProcessStat> AllProcesses() {
  std::map<pid_t, ProcessStat> all;
  DIR* proc = opendir("/proc");
  if (!proc) return all;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    ProcessStat stat;
    if (pid > 0 && ReadStat(pid, &stat)) all[pid] = stat;
  }
  closedir(proc);
  return all;
}

// Children of ours that hold web processes: the sandbox (bwrap) around
// one, or one started without it. Programs the user's browser or a file's
// handler were started with are not among them.
bool HoldsWebProcess(const ProcessStat& stat) {
  return stat.name == "bwrap" || stat.name.rfind("WebKitWebProces", 0) == 0;
}

}  // namespace

std::vector<pid_t> WebProcessTrees() {
  const auto all = AllProcesses();
  std::multimap<pid_t, pid_t> children;
  for (const auto& [pid, stat] : all) children.emplace(stat.parent, pid);
  std::vector<pid_t> found, todo;
  const auto [first, last] = children.equal_range(getpid());
  for (auto it = first; it != last; ++it)
    if (HoldsWebProcess(all.at(it->second))) todo.push_back(it->second);
  while (!todo.empty()) {
    const pid_t pid = todo.back();
    todo.pop_back();
    found.push_back(pid);
    const auto [from, to] = children.equal_range(pid);
    for (auto it = from; it != to; ++it) todo.push_back(it->second);
  }
  return found;
}

namespace {

bool Gone(pid_t pid) {
  ProcessStat stat;
  return !ReadStat(pid, &stat) || stat.state == 'Z' || stat.state == 'X';
}

}  // namespace

void EndEngineProcesses() {
  const std::vector<pid_t> pids = WebProcessTrees();
  // The innermost first is not needed: SIGKILL cannot be caught, and the
  // sandbox's processes die with the namespace anyway.
  for (pid_t pid : pids) kill(pid, SIGKILL);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (pid_t pid : pids)
    while (!Gone(pid) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void EndEngineProcessesOnSignals() {
  // The signals are the process's: their handlers are installed once, for
  // every engine (EndEngineProcesses ends the web processes of them all).
  static bool installed = false;
  if (std::exchange(installed, true)) return;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(
        signal_number,
        +[](gpointer data) {
          const int number = GPOINTER_TO_INT(data);
          EndEngineProcesses();
          // The signal's own end, with its exit status.
          signal(number, SIG_DFL);
          raise(number);
          return gboolean(G_SOURCE_REMOVE);
        },
        GINT_TO_POINTER(signal_number));
}

}  // namespace browser
