// How long the tests wait, on a slow machine: every wait of the unit and
// browser tests (and of the end-to-end harness, tests/e2e/settings.py) is
// multiplied by VELMARO_TEST_TIME_SCALE, a factor (default 1; the arm64
// tests under emulation run with a larger one). The waits are safety nets
// against a hang, so a larger factor only makes a real failure slower to show.
#pragma once

#include <cstdlib>

namespace velmaro_test {

inline double TimeScale() {
  static const double factor = [] {
    const char* text = std::getenv("VELMARO_TEST_TIME_SCALE");
    const double value = text ? std::strtod(text, nullptr) : 1.0;
    return value > 0 ? value : 1.0;
  }();
  return factor;
}

inline double Scaled(double seconds) { return seconds * TimeScale(); }

}  // namespace velmaro_test
