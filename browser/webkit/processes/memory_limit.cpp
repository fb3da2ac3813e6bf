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
  // Each of the engine's checks reads the whole of the process's smaps (some
  // 15-27 ms of CPU), at its default of every 30 s the most of what an idle
  // program costs. The program's own watch (memory_watch.h) ends a process
  // beyond the limit long before, and has the engine free its caches from
  // half the limit on: the engine's check is only a late backstop.
  webkit_memory_pressure_settings_set_poll_interval(settings, kEngineMemoryCheckSeconds);
  return settings;
}

}  // namespace browser
