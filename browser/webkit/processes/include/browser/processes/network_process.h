// Whether the engine's network process that serves our downloads is still
// there. WebKit does not say when it dies, and a download whose network
// process is gone must not be cancelled through the engine: WebKit 2.50
// crashes the program on that call.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace browser {

// The engine's network processes now running as children of this process.
std::vector<pid_t> NetworkProcesses();

// Whether any of `pids` is still running.
bool AnyStillRunning(const std::vector<pid_t>& pids);

// A file in `folder` whose name starts with `prefix` that one of `pids` has
// open, or empty.
std::string OpenFileOf(const std::vector<pid_t>& pids, const std::string& folder,
                       const std::string& prefix);

}  // namespace browser
