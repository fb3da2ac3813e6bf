#include "browser/processes/damaged_stores.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "browser/prompts/notices.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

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
  // It may hold the session's cookie: for the user alone.
  g_chmod(aside.c_str(), 0600);
  // Its journal belongs to it and would be applied to the new store.
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const std::string part = path + companion;
    if (g_file_test(part.c_str(), G_FILE_TEST_EXISTS) &&
        g_rename(part.c_str(), (aside + companion).c_str()) == 0)
      g_chmod((aside + companion).c_str(), 0600);
  }
  moved.push_back({path, aside});
}

// Calls `on_file` with the path and name of each file below `folder`, to a
// few folders deep; links and the engine's caches are left out.
void ForEachFile(const std::string& folder, int depth,
                 const std::function<void(const std::string&, const std::string&)>& on_file) {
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
      if (!skipped && depth < kDeepest) ForEachFile(path, depth + 1, on_file);
    } else {
      on_file(path, name);
    }
  }
}

// When a copy named "<store>.damaged-<stamp>..." was kept; null for a name
// of another shape.
GDateTime* KeptAt(const std::string& name) {
  const auto at = name.find(".damaged-");
  if (at == std::string::npos) return nullptr;
  int year, month, day, hour, minute, second;
  char end;
  const std::string stamp = name.substr(at + 9, 15);
  if (std::sscanf(stamp.c_str(), "%4d%2d%2d-%2d%2d%2d%c", &year, &month, &day, &hour, &minute,
                  &second, &end) != 6)
    return nullptr;
  return g_date_time_new_local(year, month, day, hour, minute, second);
}

void RemoveIfKeptBefore(const std::string& path, const std::string& name, GDateTime* limit) {
  GDateTime* kept = KeptAt(name);
  if (!kept) return;
  GStatBuf info;
  if (g_date_time_compare(kept, limit) < 0 && g_lstat(path.c_str(), &info) == 0 &&
      S_ISREG(info.st_mode)) {
    if (g_unlink(path.c_str()) == 0)
      g_message("damaged store %s kept long enough: removed", path.c_str());
    else
      g_warning("cannot remove the old damaged store %s: %s", path.c_str(), g_strerror(errno));
  }
  g_date_time_unref(kept);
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

bool ReadableDatabase(const std::string& path, std::int64_t deadline) {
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
  if (size % page != 0) return false;
  return SqliteFindsNoFault(path, deadline);
}

namespace {

// Interrupts SQLite's check at `deadline` from a thread of its own: the
// check of one large tree is a single step of SQLite's, in which no
// progress handler is called, but it looks at the interrupt between pages.
class CheckTimer {
 public:
  CheckTimer(sqlite3* db, std::int64_t deadline)
      : thread_([this, db,
                 until = std::chrono::steady_clock::now() +
                         std::chrono::microseconds(deadline - g_get_monotonic_time())] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_cv_.wait_until(lock, until, [this] { return done_; })) sqlite3_interrupt(db);
        }) {}
  ~CheckTimer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
  }
  CheckTimer(const CheckTimer&) = delete;
  CheckTimer& operator=(const CheckTimer&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;  // last: starts once the rest is made
};

}  // namespace

bool SqliteFindsNoFault(const std::string& path, std::int64_t deadline) {
  sqlite3* opened = nullptr;
  const int open_result = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(opened, sqlite3_close);
  // SQLite's own verdict, and only that, counts as damage: a store it
  // cannot open, that another program holds locked (a network process of
  // the last run still writing its cookies), or that takes longer than
  // the start may wait is left as it is for the engine.
  const auto damaged = [](int result) {
    const int primary = result & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
  };
  const auto unchecked = [&](const char* why) {
    g_message("store %s not checked (%s): kept as it is", path.c_str(), why);
    return true;
  };
  if (open_result != SQLITE_OK)
    return damaged(open_result) ? false : unchecked(sqlite3_errstr(open_result));
  if (g_get_monotonic_time() >= deadline) return unchecked("out of time");
  const CheckTimer timer(db.get(), deadline);
  sqlite3_stmt* prepared = nullptr;
  const int prepare_result =
      sqlite3_prepare_v2(db.get(), "PRAGMA quick_check(1)", -1, &prepared, nullptr);
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> check(prepared, sqlite3_finalize);
  if (prepare_result != SQLITE_OK)
    return damaged(prepare_result) ? false : unchecked(sqlite3_errmsg(db.get()));
  const int step = sqlite3_step(check.get());
  if (step == SQLITE_ROW) {
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (verdict && std::strcmp(verdict, "ok") == 0) return true;
    g_message("store %s is damaged: %s", path.c_str(), verdict ? verdict : "");
    return false;
  }
  if (damaged(step)) return false;
  return unchecked(step == SQLITE_INTERRUPT ? "out of time" : sqlite3_errmsg(db.get()));
}

std::vector<MovedStore> MoveAsideDamagedStores(const std::string& folder, const std::string& stamp,
                                               std::int64_t deadline) {
  if (deadline == 0) deadline = g_get_monotonic_time() + kStoreCheckBound.count();
  std::vector<MovedStore> moved;
  if (g_file_test(folder.c_str(), G_FILE_TEST_EXISTS) &&
      !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
    // A file where the folder belongs: the engine can keep nothing at all.
    MoveAside(folder, stamp, moved);
    if (!moved.empty()) g_mkdir_with_parents(folder.c_str(), 0700);
    return moved;
  }
  ForEachFile(folder, 0, [&](const std::string& path, const std::string& name) {
    if (IsDatabaseName(name) && name.find(".damaged-") == std::string::npos &&
        !ReadableDatabase(path, deadline))
      MoveAside(path, stamp, moved);
  });
  return moved;
}

void RemoveOldDamagedStores(const std::string& folder, GDateTime* now) {
  GDateTime* limit = g_date_time_add_days(now, -kKeptDays);
  ForEachFile(folder, 0, [&](const std::string& path, const std::string& name) {
    RemoveIfKeptBefore(path, name, limit);
  });
  // A file that stood where the folder belongs is kept beside it.
  support::GChars parent(g_path_get_dirname(folder.c_str()));
  const std::string base = BaseName(folder) + ".damaged-";
  if (GDir* dir = g_dir_open(parent.get(), 0, nullptr)) {
    std::vector<std::string> names;
    while (const gchar* name = g_dir_read_name(dir))
      if (g_str_has_prefix(name, base.c_str())) names.push_back(name);
    g_dir_close(dir);
    for (const std::string& name : names)
      RemoveIfKeptBefore(std::string(parent.get()) + G_DIR_SEPARATOR_S + name, name, limit);
  }
  g_date_time_unref(limit);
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

std::string RepairEngineStores(const std::string& data_folder, const std::string& cache_folder) {
  GDateTime* now = g_date_time_new_now_local();
  RemoveOldDamagedStores(data_folder, now);
  RemoveOldDamagedStores(cache_folder, now);
  g_date_time_unref(now);
  const std::string stamp = Stamp();
  // One bound for every store together: the start waits for no more.
  const std::int64_t deadline = g_get_monotonic_time() + kStoreCheckBound.count();
  std::vector<MovedStore> moved = MoveAsideDamagedStores(data_folder, stamp, deadline);
  std::vector<MovedStore> cache = MoveAsideDamagedStores(cache_folder, stamp, deadline);
  moved.insert(moved.end(), cache.begin(), cache.end());
  for (const MovedStore& m : moved)
    g_message("damaged store %s kept as %s", m.path.c_str(), m.moved_to.c_str());
  return DamagedStoresNotice(moved);
}

void TellOfDamagedStores(std::shared_ptr<Notices> notices, std::string notice) {
  if (notice.empty()) return;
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
      new Told{std::move(notices), std::move(notice)},
      +[](gpointer data) { delete static_cast<Told*>(data); });
}

}  // namespace browser
