#include "browser/processes/damaged_stores.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "browser/prompts/notices.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// What RepairEngineStores moved aside, until the user is told.
std::string& PendingNotice() {
  static std::string text;
  return text;
}

// The engine keeps its stores as SQLite files with these endings: cookies,
// known secure sites, local storage, IndexedDB.
constexpr const char* kDatabaseEndings[] = {".sqlite", ".sqlite3", ".db", ".localstorage"};
// The network cache checks its own records; its thousands of files are not
// walked at every start.
constexpr const char* kSkippedFolders[] = {"WebKitCache", "CacheStorage"};
// Deep enough for IndexedDB (storage/<salt>/<origin>/IndexedDB/<db>/…).
constexpr int kDeepest = 8;

bool EndsWith(const std::string& text, const char* ending) {
  const std::size_t n = std::strlen(ending);
  return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

bool IsDatabaseName(const std::string& name) {
  return std::any_of(std::begin(kDatabaseEndings), std::end(kDatabaseEndings),
                     [&](const char* ending) { return EndsWith(name, ending); });
}

// A free name beside `path`: "<path>.damaged-<stamp>", "-2", ...
std::string AsideName(const std::string& path, const std::string& stamp) {
  std::string candidate = path + ".damaged-" + stamp;
  for (int n = 2; g_file_test(candidate.c_str(), G_FILE_TEST_EXISTS); ++n)
    candidate = path + ".damaged-" + stamp + "-" + std::to_string(n);
  return candidate;
}

void MoveAside(const std::string& path, const std::string& stamp, std::vector<MovedStore>& moved) {
  const std::string aside = AsideName(path, stamp);
  if (g_rename(path.c_str(), aside.c_str()) != 0) {
    // Kept in place, the engine goes on without it: at least say so.
    g_warning("cannot move the damaged %s aside: %s", path.c_str(), g_strerror(errno));
    return;
  }
  // Its journal belongs to it and would be applied to the new store.
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const std::string part = path + companion;
    if (g_file_test(part.c_str(), G_FILE_TEST_EXISTS))
      g_rename(part.c_str(), (aside + companion).c_str());
  }
  moved.push_back({path, aside});
}

void Walk(const std::string& folder, int depth, const std::string& stamp,
          std::vector<MovedStore>& moved) {
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return;
  std::vector<std::string> names;
  while (const gchar* name = g_dir_read_name(dir)) names.push_back(name);
  g_dir_close(dir);
  for (const std::string& name : names) {
    const std::string path = folder + G_DIR_SEPARATOR_S + name;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) continue;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      const bool skipped = std::any_of(std::begin(kSkippedFolders), std::end(kSkippedFolders),
                                       [&](const char* skip) { return name == skip; });
      if (!skipped && depth < kDeepest) Walk(path, depth + 1, stamp, moved);
    } else if (IsDatabaseName(name) && name.find(".damaged-") == std::string::npos &&
               !ReadableDatabase(path)) {
      MoveAside(path, stamp, moved);
    }
  }
}

std::string Stamp() {
  GDateTime* local = g_date_time_new_now_local();
  support::GChars text(g_date_time_format(local, "%Y%m%d-%H%M%S"));
  g_date_time_unref(local);
  return text.get();
}

std::string BaseName(const std::string& path) {
  support::GChars name(g_path_get_basename(path.c_str()));
  return name.get();
}

}  // namespace

bool ReadableDatabase(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return true;  // not there, or not ours to read: nothing to repair
  unsigned char header[100];
  const std::size_t got = std::fread(header, 1, sizeof header, file);
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  if (size == 0) return true;  // a store not yet written: the engine fills it
  if (got < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) return false;
  unsigned page = header[16] << 8 | header[17];
  if (page == 1) page = 65536;
  if (page < 512 || page > 65536 || (page & (page - 1)) != 0) return false;
  return size % page == 0;
}

std::vector<MovedStore> MoveAsideDamagedStores(const std::string& folder,
                                               const std::string& stamp) {
  std::vector<MovedStore> moved;
  if (g_file_test(folder.c_str(), G_FILE_TEST_EXISTS) &&
      !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
    // A file where the folder belongs: the engine can keep nothing at all.
    MoveAside(folder, stamp, moved);
    if (!moved.empty()) g_mkdir_with_parents(folder.c_str(), 0700);
    return moved;
  }
  Walk(folder, 0, stamp, moved);
  return moved;
}

std::string DamagedStoresNotice(const std::vector<MovedStore>& moved) {
  if (moved.empty()) return {};
  const bool log_in = std::any_of(moved.begin(), moved.end(), [](const MovedStore& m) {
    // The cookie store, or a whole folder the engine keeps it in.
    return BaseName(m.path) == "cookies.sqlite" || !IsDatabaseName(BaseName(m.path));
  });
  std::string text =
      log_in ? "保存登录状态的文件已损坏，无法读取，程序已新建了一个。\n您需要重新登录。"
             : "程序保存网站数据的文件已损坏，无法读取，程序已新建了一个。\n"
               "网页在本机保存的设置可能需要重新设置。";
  text += "\n\n损坏的文件没有删除，已改名保存：";
  for (const MovedStore& m : moved) text += "\n" + m.moved_to;
  return text;
}

void RepairEngineStores(const std::string& data_folder, const std::string& cache_folder) {
  const std::string stamp = Stamp();
  std::vector<MovedStore> moved = MoveAsideDamagedStores(data_folder, stamp);
  std::vector<MovedStore> cache = MoveAsideDamagedStores(cache_folder, stamp);
  moved.insert(moved.end(), cache.begin(), cache.end());
  if (moved.empty()) return;
  for (const MovedStore& m : moved)
    g_message("damaged store %s kept as %s", m.path.c_str(), m.moved_to.c_str());
  PendingNotice() = DamagedStoresNotice(moved);
}

void TellOfDamagedStores(std::shared_ptr<Notices> notices) {
  if (PendingNotice().empty()) return;
  // The engine is made while the first pane is; the notice comes once the
  // window it belongs to is up.
  struct Told {
    std::shared_ptr<Notices> notices;
    std::string text;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer data) {
        auto* told = static_cast<Told*>(data);
        told->notices->Show(nullptr, told->text, nullptr);
        return gboolean(G_SOURCE_REMOVE);
      },
      new Told{std::move(notices), std::exchange(PendingNotice(), {})},
      +[](gpointer data) { delete static_cast<Told*>(data); });
}

}  // namespace browser
