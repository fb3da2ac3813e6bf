#include "browser/downloads/partial_file_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "browser/downloads/download_files.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// The kernel's start time of process `pid` (in clock ticks since boot), so
// that a later process given the same number is not taken for it; empty
// when no such process runs.
std::string StartTimeOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return {};
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // The fields after the name are the third onwards; the start time is the 22nd.
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return {};
  return field;
}

std::string RunName(pid_t pid, const std::string& start) {
  return std::to_string(pid) + "-" + start;
}

std::string OwnRecord() {
  static const std::string path =
      PartialFileRecordFolder() + "/" + RunName(getpid(), StartTimeOf(getpid()));
  return path;
}

std::vector<std::string>& Recorded() {
  static std::vector<std::string> paths;
  return paths;
}

void Save() {
  const std::string record = OwnRecord();
  if (Recorded().empty()) {
    g_unlink(record.c_str());
    return;
  }
  std::string text;
  for (const auto& path : Recorded()) text += path + "\n";
  support::GErrorPtr error;
  if (!g_file_set_contents(record.c_str(), text.c_str(), gssize(text.size()), error.out()))
    g_warning("下载的临时文件无法记录（程序意外退出后不会被清理）：%s", error.message());
}

// A run's record is named "<pid>-<start time>"; whether that run still goes.
bool RunStillGoes(const std::string& name) {
  const auto dash = name.find('-');
  if (dash == std::string::npos) return false;
  const pid_t pid = pid_t(std::atol(name.substr(0, dash).c_str()));
  if (pid <= 0) return false;
  const std::string start = StartTimeOf(pid);
  return !start.empty() && start == name.substr(dash + 1);
}

// Only a regular file under a name we or the engine give partial files,
// never one that a link leads to.
void RemoveIfOurs(const std::string& path) {
  support::GChars base(g_path_get_basename(path.c_str()));
  if (g_str_has_prefix(base.get(), kEngineTemporaryPrefix)) {
    GStatBuf info;
    if (g_lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) g_unlink(path.c_str());
    return;
  }
  if (!g_str_has_suffix(base.get(), ".part")) return;
  for (const std::string& file : {path, path + ".wkdownload"}) {
    GStatBuf info;
    if (g_lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) g_unlink(file.c_str());
  }
}

}  // namespace

std::string PartialFileRecordFolder() {
  support::GChars folder(
      g_build_filename(g_get_user_state_dir(), "velmaro", "partial-downloads", nullptr));
  g_mkdir_with_parents(folder.get(), 0700);
  return folder.get();
}

void RecordPartialFile(const std::string& partial) {
  Recorded().push_back(partial);
  Save();
}

void ForgetPartialFile(const std::string& partial) {
  auto& paths = Recorded();
  const auto found = std::find(paths.begin(), paths.end(), partial);
  if (found == paths.end()) return;
  paths.erase(found);
  Save();
}

void RemoveLeftoverPartialFiles() {
  const std::string folder = PartialFileRecordFolder();
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return;
  std::vector<std::string> ended;
  while (const gchar* name = g_dir_read_name(dir))
    if (!RunStillGoes(name)) ended.push_back(name);
  g_dir_close(dir);
  for (const auto& name : ended) {
    const std::string record = folder + "/" + name;
    std::ifstream in(record);
    for (std::string path; std::getline(in, path);)
      if (g_path_is_absolute(path.c_str())) RemoveIfOurs(path);
    g_unlink(record.c_str());
  }
}

}  // namespace browser
