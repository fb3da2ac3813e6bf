// The most memory a web process may hold. The program watches each web
// process's use (memory_watch.h) and ends the process that goes beyond the
// limit, so that a page taking memory without end cannot take the computer
// with it; the pane whose page it was then shows its stopped page
// (stopped_page.h). The watch also has the engine free its caches from
// half the limit on. The engine is held to the same limit at its own, rare
// check.
#pragma once

typedef struct _WebKitMemoryPressureSettings WebKitMemoryPressureSettings;

namespace browser {

// 2 GB: the portal's pages, or the company site's two, use a few hundred
// megabytes in their web process.
constexpr unsigned kWebProcessMemoryLimitMb = 2048;

// How often the engine checks a web process's memory itself.
constexpr double kEngineMemoryCheckSeconds = 30 * 60;

// New settings with that limit (free with webkit_memory_pressure_settings_free).
WebKitMemoryPressureSettings* MakeWebProcessMemorySettings();

}  // namespace browser
