// The user's private folder for things that live only while the program
// runs (the socket through which a second start reaches the first).
#pragma once

#include <string>

namespace platform {

// $XDG_RUNTIME_DIR when it names a folder of this user that no one else
// may enter; otherwise (unset, as under su or cron, or unsafe) the folder
// "<name>-runtime" in the user's cache folder, made with mode 0700 and
// accepted only when the cache folder is this user's and writable by no one
// else, and the folder is a real folder of this user that only they can open.
// Returns "" with the reason in `problem` when there is no such folder; a
// warning about an unsafe $XDG_RUNTIME_DIR also goes to `problem`.
std::string PrivateRuntimeFolder(const std::string& name, std::string& problem);
// The same for a given $XDG_RUNTIME_DIR (nullptr: unset) and cache folder.
std::string PrivateRuntimeFolder(const char* runtime_dir, const std::string& cache_dir,
                                 const std::string& name, std::string& problem);

// Whether `path` is a folder owned by this user, with no access for group
// or others; a link to one counts only with `follow_link`.
bool IsPrivateFolder(const std::string& path, bool follow_link, std::string& why);

}  // namespace platform
