// The zoom level shown for a moment over a pane when the user changes it
// ("125%"); nothing is shown at the normal size.
#pragma once

#include "browser/overlays/overlay_line.h"

namespace browser {

class ZoomIndicator : private OverlayLine {
 public:
  ZoomIndicator();

  // The indicator, to be laid over the page (an overlay child of the pane,
  // through which the pointer passes).
  using OverlayLine::widget;
  // The pane's zoom changed to `level` (1.0: the normal size).
  void Show(double level);
};

}  // namespace browser
