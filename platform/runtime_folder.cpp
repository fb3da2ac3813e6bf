#include "platform/runtime_folder.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// A folder of this user's in which the mode bits `others_may_not` are clear;
// `what_others_may` says in the message what those bits would let others do.
bool IsOwnFolder(const std::string& path, bool follow_link, mode_t others_may_not,
                 const char* what_others_may, std::string& why) {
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
  if ((info.st_mode & others_may_not) != 0) {
    why = path + what_others_may;
    return false;
  }
  return true;
}

// The folder the fallback is made in: this user's, and no one else may
// add, rename or remove what is in it (the user's own link to it counts).
bool IsOwnParentFolder(const std::string& path, std::string& why) {
  return IsOwnFolder(path, true, 022, " 其他用户也能写入", why);
}

}  // namespace

bool IsPrivateFolder(const std::string& path, bool follow_link, std::string& why) {
  return IsOwnFolder(path, follow_link, 077, " 其他用户也能访问", why);
}

std::string PrivateRuntimeFolder(const std::string& name, std::string& problem) {
  return PrivateRuntimeFolder(g_getenv("XDG_RUNTIME_DIR"), g_get_user_cache_dir(), name, problem);
}

std::string PrivateRuntimeFolder(const char* runtime, const std::string& cache_dir,
                                 const std::string& name, std::string& problem) {
  problem.clear();
  if (runtime && runtime[0] != '\0' && runtime[0] != '/') {
    problem = std::string("XDG_RUNTIME_DIR 不能用（") + runtime + " 不是绝对路径）";
  } else if (runtime && runtime[0] == '/') {
    std::string why;
    // The user's own setting: a link there is theirs.
    if (IsPrivateFolder(runtime, true, why)) return runtime;
    problem = "XDG_RUNTIME_DIR 不能用（" + why + "）";
  }
  const auto fail = [&problem](const std::string& why) {
    problem += (problem.empty() ? "" : "；") + why;
    return std::string();
  };
  // The fallback lies in the user's own cache folder, not in the temporary
  // folder: there any user could make the folder first and so keep this
  // user's later starts apart. It is still checked after the attempt to
  // make it, and used only when it is a real folder of ours alone.
  if (cache_dir.empty() || cache_dir[0] != '/')
    return fail("没有可用的缓存文件夹（" + cache_dir + "）");
  if (g_mkdir_with_parents(cache_dir.c_str(), 0700) != 0)
    return fail(cache_dir + ": " + std::strerror(errno));
  std::string why;
  if (!IsOwnParentFolder(cache_dir, why)) return fail(why);
  const std::string folder = cache_dir + "/" + name + "-runtime";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(folder + ": " + std::strerror(errno));
  if (!IsPrivateFolder(folder, false, why)) return fail(why);
  return folder;
}

}  // namespace platform
