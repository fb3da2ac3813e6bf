#include "browser/downloads/partial_file_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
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

// Named by the process (a start after a crash tells by the name whether its
// run still goes): a constant of the process, found once.
std::string OwnRecord() {
  static const std::string path =
      PartialFileRecordFolder() + "/" + RunName(getpid(), StartTimeOf(getpid()));
  return path;
}

// One line of a record: the file's and its folder's device and inode as
// they were made, then the path (escaped, so that one line holds it).
struct Entry {
  std::string path;
  std::string line;
};

// The lines of the one record of this run. Process-wide, as the record
// file: every engine of the run writes its files into it, and lists of
// their own would each overwrite the others' lines.
std::vector<Entry>& Recorded() {
  static std::vector<Entry> entries;
  return entries;
}

void Save() {
  const std::string record = OwnRecord();
  if (Recorded().empty()) {
    g_unlink(record.c_str());
    return;
  }
  std::string text;
  for (const auto& entry : Recorded()) text += entry.line + "\n";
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

// The bytes that g_mkstemp puts in place of "XXXXXX".
bool IsTemplateRun(const char* text) {
  for (int i = 0; i < 6; ++i)
    if (!g_ascii_isalnum(text[i])) return false;
  return true;
}

// The names we give partial files ("<name>.XXXXXX.part") and the system
// gives the engine's (".goutputstream-XXXXXX").
bool IsPartialName(const std::string& name) {
  const std::size_t prefix = std::strlen(kEngineTemporaryPrefix);
  if (name.compare(0, prefix, kEngineTemporaryPrefix) == 0)
    return name.size() == prefix + 6 && IsTemplateRun(name.c_str() + prefix);
  constexpr std::size_t kTail = 1 + 6 + 5;  // ".XXXXXX.part"
  return name.size() > kTail && name.compare(name.size() - 5, 5, ".part") == 0 &&
         name[name.size() - kTail] == '.' && IsTemplateRun(name.c_str() + name.size() - kTail + 1);
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The folder of the absolute `path`, opened one component at a time with
// no symbolic link followed on the way; fails on "." and ".." and on empty
// components, so the folder is the one the path names as written.
Fd OpenFolderOf(const std::string& path, std::string* name, const char** why) {
  gchar** parts = g_strsplit(path.c_str(), "/", -1);
  const guint count = g_strv_length(parts);
  Fd folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (guint i = 1; i < count && folder.get() >= 0; ++i) {
    const std::string part = parts[i];
    if (part.empty() || part == "." || part == "..") {
      *why = "not a plain path";
      folder = Fd();
    } else if (i + 1 == count) {
      *name = part;
    } else {
      Fd next(openat(folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (next.get() < 0) *why = "a folder on the way is a link, or gone";
      folder = std::move(next);
    }
  }
  g_strfreev(parts);
  if (name->empty() && folder.get() >= 0) {
    *why = "not a plain path";
    folder = Fd();
  }
  return folder;
}

bool SameFile(const struct stat& info, std::uint64_t device, std::uint64_t inode) {
  return std::uint64_t(info.st_dev) == device && std::uint64_t(info.st_ino) == inode;
}

// Removes the file a record line names only when it is the one this
// program made: a plain path with no link on the way, in the very folder
// it was made in, under one of our temporary names, a regular file of
// ours with the device and inode it was made with. Anything else (an
// edited record, a file put in its place) is left, said in one line.
void RemoveIfOurs(const std::string& line) {
  std::uint64_t folder_device = 0, folder_inode = 0, device = 0, inode = 0;
  int consumed = 0;
  if (std::sscanf(line.c_str(), "%" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNu64 " %n",
                  &folder_device, &folder_inode, &device, &inode, &consumed) != 4 ||
      consumed == 0) {
    g_message("partial download record line left as it is (not one this program writes): %s",
              line.c_str());
    return;
  }
  support::GChars unescaped(g_strcompress(line.c_str() + consumed));
  const std::string path = unescaped.get();
  const char* why = nullptr;
  std::string name;
  struct stat info {};
  if (!g_path_is_absolute(path.c_str())) why = "not a plain path";
  Fd folder;
  if (!why) folder = OpenFolderOf(path, &name, &why);
  if (!why && !IsPartialName(name)) why = "not a name this program gives its partial files";
  if (!why && (fstat(folder.get(), &info) != 0 || !SameFile(info, folder_device, folder_inode)))
    why = "not in the folder it was made in";
  if (!why && fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return;  // already gone: nothing to do
  if (!why && (!S_ISREG(info.st_mode) || info.st_uid != getuid())) why = "not a file of this user";
  if (!why && !SameFile(info, device, inode)) why = "another file than the one made";
  if (why) {
    g_message("partial download %s left as it is: %s", path.c_str(), why);
    return;
  }
  if (unlinkat(folder.get(), name.c_str(), 0) != 0) {
    g_warning("cannot remove the partial download %s: %s", path.c_str(), g_strerror(errno));
    return;
  }
  // What the engine writes beside ours before it renames onto it.
  const std::string beside = name + ".wkdownload";
  if (!g_str_has_prefix(name.c_str(), kEngineTemporaryPrefix) &&
      fstatat(folder.get(), beside.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(info.st_mode) && info.st_uid == getuid())
    unlinkat(folder.get(), beside.c_str(), 0);
}

}  // namespace

std::string PartialFileRecordFolder() {
  support::GChars folder(
      g_build_filename(g_get_user_state_dir(), "velmaro", "partial-downloads", nullptr));
  g_mkdir_with_parents(folder.get(), 0700);
  return folder.get();
}

std::optional<std::string> PartialFileRecordLine(const std::string& partial) {
  GStatBuf file, folder;
  support::GChars dir(g_path_get_dirname(partial.c_str()));
  support::GChars name(g_path_get_basename(partial.c_str()));
  // Recorded by the folder's own path: a Downloads folder that is a link
  // is still cleaned after a crash, and a link in the record never is.
  char* real = realpath(dir.get(), nullptr);
  if (!real) return std::nullopt;
  const std::string path = std::string(real) + (real[1] ? "/" : "") + name.get();
  std::free(real);
  if (g_lstat(path.c_str(), &file) != 0 || g_stat(dir.get(), &folder) != 0) return std::nullopt;
  // Bytes from 0x80 on pass as they are: a Chinese name stays readable.
  static const std::string kUpper = [] {
    std::string bytes;
    for (int c = 0x80; c <= 0xff; ++c) bytes += char(c);
    return bytes;
  }();
  support::GChars escaped(g_strescape(path.c_str(), kUpper.c_str()));
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 " ",
                std::uint64_t(folder.st_dev), std::uint64_t(folder.st_ino),
                std::uint64_t(file.st_dev), std::uint64_t(file.st_ino));
  return numbers + std::string(escaped.get());
}

void RecordPartialFile(const std::string& partial) {
  const auto line = PartialFileRecordLine(partial);
  if (!line) {
    g_warning("下载的临时文件无法记录（程序意外退出后不会被清理）：%s：%s", partial.c_str(),
              g_strerror(errno));
    return;
  }
  Recorded().push_back({partial, *line});
  Save();
}

void RecordReplacedPartialFile(const std::string& partial) {
  auto& entries = Recorded();
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& entry) { return entry.path == partial; });
  if (found == entries.end()) return;
  const auto line = PartialFileRecordLine(partial);
  if (!line || *line == found->line) return;
  found->line = *line;
  Save();
}

void ForgetPartialFile(const std::string& partial) {
  auto& entries = Recorded();
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& entry) { return entry.path == partial; });
  if (found == entries.end()) return;
  entries.erase(found);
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
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) RemoveIfOurs(line);
    g_unlink(record.c_str());
  }
}

}  // namespace browser
