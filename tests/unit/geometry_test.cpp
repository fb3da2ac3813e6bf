/*
 * Checks the centring of a 931 by 683 window: half the spare room on each axis, rounded down and
 * not below 0.
 */
#include <gtest/gtest.h>

#include "platform/geometry.h"

using platform::CentreOnScreen;
using platform::Point;

// Each axis is limited by itself: 800x1080 gives x 0, as the width falls short, and y (1080-683)/2
// = 198.
TEST(CentreOnScreen, FormulaOverScreenSizes) {
  struct Case {
    int screen_w, screen_h;
    Point expected;
  } cases[] = {
      {1920, 1080, {494, 198}},  // (1920-931)/2 = 494.5 -> 494
      {1280, 1024, {174, 170}}, {1024, 768, {46, 42}},
      {932, 684, {0, 0}},                            // one spare pixel rounds down to 0
      {931, 683, {0, 0}},       {800, 600, {0, 0}},  // narrower and lower than the window
      {800, 1080, {0, 198}},    {1920, 600, {494, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CentreOnScreen(c.screen_w, c.screen_h, 931, 683), c.expected)
        << c.screen_w << "x" << c.screen_h;
  }
}
