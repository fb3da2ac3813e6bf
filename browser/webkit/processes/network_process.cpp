/*
 * Finds the network processes that are direct children of this program by scanning /proc, looks
 * through their descriptors for an open file, and tells whether one of a list still runs. The
 * lists hold plain pids, which the system may reuse, so AnyStillRunning() checks the name again
 * before it counts one.
 */
#include "browser/processes/network_process.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "browser/processes/process_stat.h"

namespace browser {
namespace {

bool IsNetworkProcess(const ProcessStat& stat) {
  // The kernel keeps 15 characters of a name, so a longer one is matched by its start.
  return stat.name.rfind("WebKitNetworkPr", 0) == 0;
}

}  // namespace

std::vector<pid_t> NetworkProcesses() {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  const pid_t us = getpid();
  while (dirent* entry = readdir(proc)) {
    // Names that are no number, such as "self", give 0 and are dropped below.
    const pid_t pid = std::atoi(entry->d_name);
    ProcessStat stat;
    if (pid > 0 && ReadStat(pid, &stat) && stat.parent == us && IsNetworkProcess(stat) &&
        stat.state != 'Z')
      found.push_back(pid);
  }
  closedir(proc);
  return found;
}

std::string OpenFileOf(const std::vector<pid_t>& pids, const std::string& folder,
                       const std::string& prefix) {
  const std::string start = folder + "/" + prefix;
  for (pid_t pid : pids) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (!dir) continue;
    std::string found;
    while (dirent* entry = readdir(dir)) {
      char target[4096];
      const ssize_t length =
          readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
      if (length <= 0) continue;
      const std::string path(target, std::size_t(length));
      // Only files directly in the folder count: with "/a" and "b", "/a/b1" matches but "/a/b/c"
      // does not.
      if (path.rfind(start, 0) == 0 && path.find('/', start.size()) == std::string::npos) {
        found = path;
        break;
      }
    }
    closedir(dir);
    if (!found.empty()) return found;
  }
  return {};
}

bool AnyStillRunning(const std::vector<pid_t>& pids) {
  for (pid_t pid : pids) {
    ProcessStat stat;
    if (ReadStat(pid, &stat) && IsNetworkProcess(stat) && stat.state != 'Z') return true;
  }
  return false;
}

}  // namespace browser
