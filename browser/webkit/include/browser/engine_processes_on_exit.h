// The engine's processes end with the program, however it ends.
#pragma once

namespace browser {

// Ends the web processes (and the sandbox around them) at once and waits
// for them to be gone: a page spinning in a script would otherwise go on
// for seconds after the program, at full speed, parented to nobody. The
// network process is left to end by itself as the program's connection to
// it closes, so that it finishes writing the cookies. Call last, once the
// windows are gone.
void EndEngineProcesses();

// Starts a small process of the program's own that ends the web processes
// at once when the program is killed outright (SIGKILL, or a crash): the
// engine would leave a spinning page's process running for 10 s. Call
// first thing, before the display is opened or the engine made, so that
// it holds next to none of the program's memory.
void WatchForAKilledProgram();

// From now on SIGTERM, SIGINT and SIGHUP (a log-out, Ctrl+C in a terminal)
// first end the web processes, then the program as the signal would have.
void EndEngineProcessesOnSignals();

}  // namespace browser
