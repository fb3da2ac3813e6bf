// The zoom levels Ctrl+plus and Ctrl+minus step through.
#include <gtest/gtest.h>

#include "browser/pane_keys.h"

namespace browser {
namespace {

TEST(ZoomStepsTest, StepsLikeABrowserAndStopsAtTheEnds) {
  struct Row {
    double from;
    int direction;
    double to;
  } rows[] = {{1.0, +1, 1.1}, {1.0, -1, 0.9},  {2.5, +1, 3.0}, {3.0, +1, 3.0},
              {0.5, -1, 0.5}, {0.67, -1, 0.5}, {1.3, +1, 1.5}, {1.3, -1, 1.25}};
  for (const auto& row : rows)
    EXPECT_DOUBLE_EQ(NextZoomStep(row.from, row.direction), row.to)
        << row.from << " " << row.direction;
}

}  // namespace
}  // namespace browser
