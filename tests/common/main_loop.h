// Spinning the main loop in the tests: until something holds, or for a while.
#pragma once

#include <glib.h>

#include <functional>

#include "time_scale.h"

namespace test_loop {

// Runs the main loop until `done` holds; false if it did not within
// `seconds` (a safety net against a hang, not a measure of speed), scaled
// by VELMARO_TEST_TIME_SCALE for slow machines.
inline bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
  const gint64 end =
      g_get_monotonic_time() + static_cast<gint64>(velmaro_test::Scaled(seconds) * G_USEC_PER_SEC);
  while (!done()) {
    if (g_get_monotonic_time() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// Runs the main loop for a while (lets late events arrive).
inline void RunFor(double seconds) {
  RunUntil([] { return false; }, seconds);
}

}  // namespace test_loop
