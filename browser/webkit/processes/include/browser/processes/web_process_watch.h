// The watch that ends the web processes when the program is killed outright
// (WatchForAKilledProgram in engine_processes_on_exit.h starts it).
#pragma once

namespace browser {

// From now on each web process is handed to the watch as it starts (seen at
// its pages' loads); nothing without a watch.
void HandWebProcessesToTheWatch();

}  // namespace browser
