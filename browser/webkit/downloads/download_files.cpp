/*
 * Takes a download's file from a suggested name to its final place on disk. The name is cleaned
 * and shortened, an empty partial file with a unique name is created beside the destination and
 * recorded, and the finished file is later renamed into place. The record is dropped once the file
 * has been moved or removed, so a failed move leaves it standing. Lengths are counted in bytes,
 * with room kept for the suffix that the partial file gets.
 */
#include "browser/downloads/download_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "browser/downloads/partial_file_record.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// The longest extension kept whole when a name is shortened (".tar.gz" and
// the like are split at the last dot: ".gz" is kept).
constexpr std::size_t kMaxKeptExtensionBytes = 16;

// The largest prefix of `text` of at most `bytes` bytes that ends on a
// character boundary.
std::string Utf8Prefix(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte cut off; while it is a continuation byte, the cut would split a
  // character. "下载" is six bytes: a limit of 4 moves back to 3 and gives "下".
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::pair<std::string, std::string> SplitExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  // A leading dot starts no extension, and the limit counts the dot: ".bashrc" stays whole,
  // "a.tar.gz" gives "a.tar" and ".gz".
  if (dot == std::string::npos || dot == 0 || name.size() - dot > kMaxKeptExtensionBytes)
    return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string Basename(const std::string& path) {
  support::GChars base(g_path_get_basename(path.c_str()));
  return base.get();
}

// Renames without ever replacing an existing file; false with errno EEXIST
// when `to` exists.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that flag: a hard link fails on an existing name too.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  // The link made a second name for the same file; dropping the old name completes the move.
  g_unlink(from.c_str());
  return true;
}

// Tells the failure of the last call: errno as a number and in words.
void Failed(std::string* error, int* error_number) {
  // Read before anything else, since later calls may change errno. Either pointer may be null.
  const int number = errno;
  if (error_number) *error_number = number;
  if (error) *error = g_strerror(number);
}

}  // namespace

std::string DownloadsFolder() {
  return DownloadsFolder(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD), g_get_home_dir());
}

std::string DownloadsFolder(const char* special, const std::string& home) {
  support::GChars fallback(g_build_filename(home.c_str(), "Downloads", nullptr));
  const std::string folder = (special && *special) ? special : fallback.get();
  // A dangling link passes the making (it exists) and is no folder: a save
  // dialog opened on it shows nothing and cannot save.
  if (g_mkdir_with_parents(folder.c_str(), 0755) == 0 &&
      g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
    return folder;
  g_warning("the download folder %s cannot be used; the home folder is offered", folder.c_str());
  return home;
}

bool IsTemporaryDownloadName(const std::string& name) {
  static constexpr std::string_view kPart = ".part", kEngine = ".wkdownload";
  std::string_view rest = name;
  // "a.pdf.Ab12Cd.part.wkdownload" loses both suffixes and leaves "a.pdf.Ab12Cd": a dot seven
  // bytes from the end, then six letters or digits. The engine's suffix is optional, ".part" is
  // not.
  if (rest.ends_with(kEngine)) rest.remove_suffix(kEngine.size());
  if (!rest.ends_with(kPart)) return false;
  rest.remove_suffix(kPart.size());
  // g_mkstemp's six letters and digits, after a dot, after a name.
  if (rest.size() < 8 || rest[rest.size() - 7] != '.') return false;
  return std::all_of(rest.end() - 6, rest.end(), [](char c) { return g_ascii_isalnum(c); });
}

std::string ShortenFileName(const std::string& name, std::size_t max_bytes) {
  if (name.size() <= max_bytes) return name;
  auto [stem, extension] = SplitExtension(name);
  // An extension that fills the limit leaves no room for a stem, so the whole name is cut instead.
  // Otherwise the stem gives way: with a limit of 10, "abcdefghij.txt" becomes "abcdef.txt".
  if (extension.size() >= max_bytes) return Utf8Prefix(name, max_bytes);
  return Utf8Prefix(stem, max_bytes - extension.size()) + extension;
}

std::string SafeFileName(const std::string& suggested) {
  // An empty suggestion becomes ".", whose dot is stripped below, so it ends as the default name.
  // Folders are dropped here: "../a.txt" gives "a.txt".
  support::GChars base(g_path_get_basename(suggested.empty() ? "." : suggested.c_str()));
  std::string name = base.get();
  for (char& c : name)
    if (c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20)) c = '_';
  while (!name.empty() && name.front() == '.') name.erase(0, 1);  // no hidden or ".." names
  if (!g_utf8_validate(name.c_str(), name.size(), nullptr)) {
    support::GChars valid(g_utf8_make_valid(name.c_str(), name.size()));
    name = valid.get();
  }
  if (name.empty()) name = "下载";
  // Shortening comes last because replacing invalid bytes can lengthen the name, and the cut
  // relies on valid UTF-8.
  return ShortenFileName(name, kMaxFileNameBytes - kPartialSuffixBytes);
}

std::optional<std::string> CreatePartialFile(const std::string& destination, std::string* error,
                                             int* error_number) {
  const std::string base =
      ShortenFileName(Basename(destination), kMaxFileNameBytes - kPartialSuffixBytes);
  // In the destination's own folder, so that the final rename need not cross file systems.
  // g_mkstemp_full writes the unique letters over the X's in this very string.
  std::string path = FolderOf(destination) + "/" + base + ".XXXXXX.part";
  const int fd = g_mkstemp_full(path.data(), O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) {
    Failed(error, error_number);
    return std::nullopt;
  }
  close(fd);
  RecordPartialFile(path);
  return path;
}

namespace {

std::optional<std::string> MoveIntoPlace(const std::string& partial, const std::string& destination,
                                         bool may_replace, std::string* error, int* error_number) {
  if (may_replace) {
    if (g_rename(partial.c_str(), destination.c_str()) == 0) return destination;
    Failed(error, error_number);
    return std::nullopt;
  }
  const std::string dir = FolderOf(destination);
  auto [stem, extension] = SplitExtension(Basename(destination));
  std::string target = destination;
  // A taken name gets a number: "a.txt", then "a (2).txt", then "a (3).txt". Trying the rename
  // itself, rather than testing for the name first, leaves no gap in which another program could
  // take it.
  for (int n = 2; n <= 1000; ++n) {
    if (RenameNoReplace(partial, target)) return target;
    // Another name helps only against a name that is taken; other errors end the search and are
    // reported.
    if (errno != EEXIST) break;
    const std::string mark = " (" + std::to_string(n) + ")";
    target = dir + "/" + Utf8Prefix(stem, kMaxFileNameBytes - mark.size() - extension.size()) +
             mark + extension;
  }
  Failed(error, error_number);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PlaceFinishedFile(const std::string& partial,
                                             const std::string& destination, bool may_replace,
                                             std::string* error, int* error_number) {
  auto placed = MoveIntoPlace(partial, destination, may_replace, error, error_number);
  // After a failed move the partial file is still there, so its record stays too. The path
  // returned may carry a number that the destination did not have.
  if (placed) ForgetPartialFile(partial);
  return placed;
}

namespace {

// Whether any process we can see has `path` open.
bool OpenByAnyProcess(const std::string& path) {
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  if (!proc) return true;  // cannot tell: keep it
  bool open = false;
  while (const gchar* pid = g_dir_read_name(proc)) {
    if (!g_ascii_isdigit(pid[0])) continue;
    const std::string fds = std::string("/proc/") + pid + "/fd";
    GDir* dir = g_dir_open(fds.c_str(), 0, nullptr);
    // A process whose descriptors may not be listed is passed over.
    if (!dir) continue;
    while (const gchar* fd = g_dir_read_name(dir)) {
      support::GChars target(g_file_read_link((fds + "/" + fd).c_str(), nullptr));
      if (target && path == target.get()) open = true;
    }
    g_dir_close(dir);
    if (open) break;
  }
  g_dir_close(proc);
  return open;
}

}  // namespace

void RemoveEngineLeftovers(const std::string& partial, std::int64_t since) {
  if (partial.empty()) return;
  const std::string folder = FolderOf(partial);
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return;
  std::vector<std::string> orphans;
  while (const gchar* name = g_dir_read_name(dir)) {
    if (!g_str_has_prefix(name, kEngineTemporaryPrefix)) continue;
    const std::string path = folder + "/" + name;
    GStatBuf info;
    // lstat looks at a link itself, not at its target, so links are left alone. The file must also
    // belong to this user and have changed no earlier than `since`, in seconds since the epoch.
    if (g_lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid() ||
        std::int64_t(info.st_ctime) < since)
      continue;
    if (!OpenByAnyProcess(path)) orphans.push_back(path);
  }
  g_dir_close(dir);
  // Deleted after the listing is closed, so the folder does not change while it is being read.
  for (const auto& path : orphans) g_unlink(path.c_str());
}

void RemovePartialFile(const std::string& partial) {
  if (partial.empty()) return;
  g_unlink(partial.c_str());
  g_unlink((partial + ".wkdownload").c_str());
  ForgetPartialFile(partial);
}

std::string FolderOf(const std::string& path) {
  support::GChars folder(g_path_get_dirname(path.c_str()));
  return folder.get();
}

}  // namespace browser
