// The most memory a web process may hold. The engine watches each web
// process's use and ends the process that goes beyond the limit, so that a
// page taking memory without end cannot take the computer with it; the
// panes then show their stopped page (stopped_page.h).
#pragma once

typedef struct _WebKitMemoryPressureSettings WebKitMemoryPressureSettings;

namespace browser {

// 2 GB: the portal's pages, or the company site's two, use a few hundred
// megabytes in their web process.
constexpr unsigned kWebProcessMemoryLimitMb = 2048;

// New settings with that limit (free with webkit_memory_pressure_settings_free).
WebKitMemoryPressureSettings* MakeWebProcessMemorySettings();

}  // namespace browser
