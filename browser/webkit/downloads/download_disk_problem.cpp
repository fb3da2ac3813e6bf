/*
 * Turns a failed save into words for the user, naming the folder and what to do next, or into an
 * empty string when no disk problem is found. One entry starts from an errno, the other from the
 * engine's message and then from the state of the folder itself. Both end in the same table of
 * causes, so a cause reads alike on either path.
 */
#include "browser/downloads/download_disk_problem.h"

#include <errno.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <glib.h>

#include <cstdint>
#include <initializer_list>

namespace browser {
namespace {

enum class Cause { kNone, kFull, kNoPermission, kNoFolder };

Cause CauseOf(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT: return Cause::kFull;
    case EACCES:
    case EPERM:
    case EROFS: return Cause::kNoPermission;
    case ENOENT:
    case ENOTDIR: return Cause::kNoFolder;
    default: return Cause::kNone;
  }
}

std::uint64_t FreeBytes(const std::string& folder) {
  struct statvfs info;
  // A folder that cannot be measured counts as having endless room, so it is not reported as full.
  if (statvfs(folder.c_str(), &info) != 0) return UINT64_MAX;
  return std::uint64_t(info.f_bavail) * info.f_frsize;
}

std::string Words(Cause cause, const std::string& folder) {
  switch (cause) {
    case Cause::kFull:
      return "磁盘空间不足：文件夹“" + folder +
             "”所在的磁盘已满，文件没有保存。\n请删除不需要的文件腾出空间，或另选一个磁盘上的文件夹"
             "，然后重新下载。";
    case Cause::kNoPermission:
      return "没有写入权限：不能在文件夹“" + folder +
             "”中保存文件。\n请另选一个可以保存的文件夹（例如“下载”文件夹），然后重新下载。";
    case Cause::kNoFolder:
      return "文件夹不存在：“" + folder +
             "”已被删除、改名或断开（例如拔出了U盘），文件没有保存。\n请重新下载，并选择一个存在的"
             "文件夹。";
    case Cause::kNone: break;
  }
  return {};
}

bool Says(const std::string& words, int error_number) {
  return words.find(g_strerror(error_number)) != std::string::npos;
}

}  // namespace

std::string DiskProblem(const std::string& folder, int error_number) {
  Cause cause = CauseOf(error_number);
  // A name that is missing inside a folder that is there is not a missing folder.
  if (cause == Cause::kNoFolder && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
    cause = Cause::kNone;
  return Words(cause, folder);
}

std::string DiskProblemOfEngine(const std::string& folder, const std::string& engine_words,
                                bool writing_failed, std::uint64_t bytes_still_needed) {
  if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) return Words(Cause::kNoFolder, folder);
  // The folder exists by now, so the message is searched for the system's own wording of each
  // errno. A match decides before the disk is probed.
  for (int error_number : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS})
    if (Says(engine_words, error_number)) return Words(CauseOf(error_number), folder);
  // The probes below describe the disk as it is now, so they count only when writing is what
  // failed.
  if (!writing_failed) return {};
  if (access(folder.c_str(), W_OK) != 0) return Words(Cause::kNoPermission, folder);
  if (FreeBytes(folder) < bytes_still_needed) return Words(Cause::kFull, folder);
  return {};
}

}  // namespace browser
