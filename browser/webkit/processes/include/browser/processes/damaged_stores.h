// The engine's own files in the program's data and cache folders that it
// cannot read (a cookie store overwritten with garbage, a folder that is a
// file): left in place, the engine goes on without them and silently keeps
// nothing (no log-in survives a restart). Each is kept aside under a dated
// name, the engine makes a new one, and the user is told once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _GDateTime GDateTime;

namespace browser {

struct MovedStore {
  std::string path;      // where it was
  std::string moved_to;  // where it is kept now
};

// How long the start may spend checking the stores, all together; a store
// not checked by then is left as it is.
inline constexpr std::chrono::microseconds kStoreCheckBound = std::chrono::seconds(2);

// Whether the file at `path` can be an SQLite database the engine reads: an
// empty file, or one with the format's header, a valid page size and whole
// pages in which SqliteFindsNoFault. `deadline` is g_get_monotonic_time()'s.
bool ReadableDatabase(const std::string& path, std::int64_t deadline);
// False only when SQLite's quick check says the database is damaged (or
// SQLite says it is none); a database it cannot check, because it is
// locked or the check is still going at `deadline`, passes.
bool SqliteFindsNoFault(const std::string& path, std::int64_t deadline);

// Moves aside every damaged store under `folder` (and `folder` itself when it
// is not a folder); `stamp` goes into the new names ("20261219-0130"). The
// checks end at `deadline` (0: kStoreCheckBound from now).
std::vector<MovedStore> MoveAsideDamagedStores(const std::string& folder, const std::string& stamp,
                                               std::int64_t deadline = 0);

// Copies kept aside are removed this many days after they were kept.
inline constexpr int kKeptDays = 30;
// Removes the copies under `folder` (and the file that stood for `folder`
// itself) kept more than kKeptDays before `now`, as their names say.
void RemoveOldDamagedStores(const std::string& folder, GDateTime* now);

// What the user is told about `moved`, in Chinese; empty for nothing moved.
std::string DamagedStoresNotice(const std::vector<MovedStore>& moved);

class Notices;

// Before the engine opens its folders: moves the damaged stores aside and
// returns what the user is to be told of them (DamagedStoresNotice), for
// TellOfDamagedStores.
std::string RepairEngineStores(const std::string& data_folder, const std::string& cache_folder);
// Once the main loop runs, tells the user `notice` (nothing when empty)
// through `notices`.
void TellOfDamagedStores(std::shared_ptr<Notices> notices, std::string notice);

}  // namespace browser
