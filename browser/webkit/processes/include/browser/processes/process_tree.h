// The engine's web processes among this process's descendants, found
// through the kernel's lists of each thread's children: cheap enough to ask
// for every time the memory watch looks (memory_watch.h).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace browser {

// The children of `pid` (of all its threads); empty once it is gone.
std::vector<pid_t> ChildrenOf(pid_t pid);

// The command name of `pid` as the kernel keeps it (cut to 15 characters);
// empty once it is gone.
std::string CommandName(pid_t pid);

// The engine's web processes below this process: its children of that
// name, and those inside the sandbox (bwrap) around one. Programs started
// for the user (a browser, a file's handler) are not looked into.
std::vector<pid_t> WebProcessIds();

}  // namespace browser
