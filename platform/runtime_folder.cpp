#include "platform/runtime_folder.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

bool IsPrivateFolder(const std::string& path, bool follow_link, std::string& why) {
  struct stat info {};
  if ((follow_link ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0) {
    why = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    why = path + " 不是文件夹";
    return false;
  }
  if (info.st_uid != getuid()) {
    why = path + " 属于另一个用户";
    return false;
  }
  if ((info.st_mode & 077) != 0) {
    why = path + " 其他用户也能访问";
    return false;
  }
  return true;
}

std::string PrivateRuntimeFolder(const std::string& name, std::string& problem) {
  return PrivateRuntimeFolder(g_getenv("XDG_RUNTIME_DIR"), g_get_tmp_dir(), name, problem);
}

std::string PrivateRuntimeFolder(const char* runtime, const std::string& tmp_dir, const std::string& name,
                                 std::string& problem) {
  problem.clear();
  if (runtime && runtime[0] != '\0' && runtime[0] != '/') {
    problem = std::string("XDG_RUNTIME_DIR 不能用（") + runtime + " 不是绝对路径）";
  } else if (runtime && runtime[0] == '/') {
    std::string why;
    // The user's own setting: a link there is theirs.
    if (IsPrivateFolder(runtime, true, why)) return runtime;
    problem = "XDG_RUNTIME_DIR 不能用（" + why + "）";
  }
  // The fallback lies in a folder everyone can write to: it may have been
  // made, or replaced by a link, by someone else, so it is checked after
  // the attempt to make it and used only when it is ours alone.
  const std::string folder = tmp_dir + "/" + name + "-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    problem += (problem.empty() ? "" : "；") + folder + ": " + std::strerror(errno);
    return "";
  }
  std::string why;
  if (!IsPrivateFolder(folder, false, why)) {
    problem += (problem.empty() ? "" : "；") + why;
    return "";
  }
  return folder;
}

}  // namespace platform
