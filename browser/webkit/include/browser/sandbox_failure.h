// When the web engine's sandbox cannot start, the program says so and ends
// with status 1, instead of dying on the engine's trap.
//
// WebKit starts each of its helper processes inside bubblewrap and reads
// the helper's process id back from it; when bubblewrap cannot make its
// namespaces (no user namespaces: some containers, qemu-user), that read
// comes up short and the engine reports it with g_error(), which ends the
// process on a breakpoint trap (status 133) from within the main loop. The
// watch catches that report and starts the program image anew (same
// process id) with the reason handed over, so that the box is shown by a
// program with no half-started engine inside it.
#pragma once

#include <string>

namespace browser {

// Call once, before the engine makes its first process.
void WatchForSandboxFailure();

// In the program started anew by the watch: the Chinese message for the
// user (taken, so a later start does not see it); empty in any other start.
std::string TakeSandboxFailure();

}  // namespace browser
