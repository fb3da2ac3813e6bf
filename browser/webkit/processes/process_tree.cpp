/*
 * Lists the web processes below this program by walking the process tree from its own pid.
 * WebProcessIds() takes pids off a stack, keeps those named as web processes and goes down only
 * through "bwrap", the sandbox's launcher; what other children have started is not visited.
 * ChildrenOf() gives each step its pids from the kernel's lists, or from a scan of /proc when no
 * list could be opened.
 */
#include "browser/processes/process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "browser/processes/process_stat.h"

namespace browser {
namespace {

// The whole of a small file under /proc into `text`; false when it cannot
// be opened.
bool ReadSmall(const std::string& path, std::string* text) {
  // Emptied before the open, so a process that has gone leaves CommandName() with an empty name.
  text->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[512];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text->append(buffer, std::size_t(got));
  close(fd);
  return true;
}

// Without the kernel's children lists (CONFIG_PROC_CHILDREN): every process
// whose parent is `pid`.
std::vector<pid_t> ChildrenByScan(pid_t pid) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    const pid_t child = std::atoi(entry->d_name);
    ProcessStat stat;
    if (child > 0 && ReadStat(child, &stat) && stat.parent == pid) found.push_back(child);
  }
  closedir(proc);
  return found;
}

// Cut to the 15 characters the kernel keeps of a name.
constexpr std::string_view kWebProcess = "WebKitWebProces";

}  // namespace

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> found;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return found;
  bool listed = false;
  std::string text;
  // A child is listed under the thread that started it.
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    if (!ReadSmall(tasks + "/" + entry->d_name + "/children", &text)) continue;
    listed = true;
    const char* at = text.c_str();
    char* end;
    // With no number left, strtol leaves `end` at `at`: "12 15 " gives 12, then 15, then stops.
    for (long child = std::strtol(at, &end, 10); end != at; child = std::strtol(at, &end, 10)) {
      found.push_back(pid_t(child));
      at = end;
    }
  }
  closedir(dir);
  // A list that opened but was empty means no children, so it needs no scan.
  return listed ? found : ChildrenByScan(pid);
}

std::string CommandName(pid_t pid) {
  std::string name;
  ReadSmall("/proc/" + std::to_string(pid) + "/comm", &name);
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

std::vector<pid_t> WebProcessIds() {
  std::vector<pid_t> found, todo = ChildrenOf(getpid());
  while (!todo.empty()) {
    const pid_t pid = todo.back();
    todo.pop_back();
    const std::string name = CommandName(pid);
    if (name.starts_with(kWebProcess))
      found.push_back(pid);
    else if (name == "bwrap")
      for (pid_t child : ChildrenOf(pid)) todo.push_back(child);
  }
  return found;
}

}  // namespace browser
