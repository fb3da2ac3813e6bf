// The engine's web processes among the program's children.
#pragma once

#include <sys/types.h>

#include <vector>

namespace browser {

// The web processes' trees below this process (the sandbox around each,
// or the web process started without it), each process in them.
std::vector<pid_t> WebProcessTrees();

}  // namespace browser
