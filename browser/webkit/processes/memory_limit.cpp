#include "browser/processes/memory_limit.h"

#include <webkit2/webkit2.h>

namespace browser {

WebKitMemoryPressureSettings* MakeWebProcessMemorySettings() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, kWebProcessMemoryLimitMb);
  // The engine frees its caches from half the limit on, and ends the
  // process at the limit itself.
  webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.4);
  webkit_memory_pressure_settings_set_strict_threshold(settings, 0.5);
  webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
  // The engine checks at its own pace (every 30 s): each check reads the
  // whole of the process's smaps. The program's own watch (memory_watch.h)
  // ends a process beyond the limit long before.
  return settings;
}

}  // namespace browser
