// The engine's own files in the program's data and cache folders that it
// cannot read (a cookie store overwritten with garbage, a folder that is a
// file): left in place, the engine goes on without them and silently keeps
// nothing (no log-in survives a restart). Each is kept aside under a dated
// name, the engine makes a new one, and the user is told once.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace browser {

struct MovedStore {
  std::string path;      // where it was
  std::string moved_to;  // where it is kept now
};

// Whether the file at `path` can be an SQLite database the engine reads: an
// empty file, or one with the format's header, a valid page size and whole
// pages.
bool ReadableDatabase(const std::string& path);

// Moves aside every damaged store under `folder` (and `folder` itself when it
// is not a folder); `stamp` goes into the new names ("20261219-0130").
std::vector<MovedStore> MoveAsideDamagedStores(const std::string& folder, const std::string& stamp);

// What the user is told about `moved`, in Chinese; empty for nothing moved.
std::string DamagedStoresNotice(const std::vector<MovedStore>& moved);

class Notices;

// Before the engine opens its folders: moves the damaged stores aside; what
// it moved waits for TellOfDamagedStores.
void RepairEngineStores(const std::string& data_folder, const std::string& cache_folder);
// Once the main loop runs, tells the user through `notices` of the stores
// moved aside, if any and if not told yet.
void TellOfDamagedStores(std::shared_ptr<Notices> notices);

}  // namespace browser
