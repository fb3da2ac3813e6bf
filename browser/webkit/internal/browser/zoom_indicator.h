// The zoom level shown for a moment over a pane when the user changes it
// ("125%"); nothing is shown at the normal size.
#pragma once

#include "support/gobject_ref.h"

typedef struct _GtkWidget GtkWidget;

namespace browser {

class ZoomIndicator {
 public:
  ZoomIndicator();
  ~ZoomIndicator();
  ZoomIndicator(const ZoomIndicator&) = delete;
  ZoomIndicator& operator=(const ZoomIndicator&) = delete;

  // The indicator, to be laid over the page (an overlay child of the pane,
  // through which the pointer passes).
  GtkWidget* widget() const { return box_.get(); }
  // The pane's zoom changed to `level` (1.0: the normal size).
  void Show(double level);

  static constexpr unsigned kShownMs = 1500;

 private:
  void Hide();

  support::GRef<GtkWidget> box_;
  GtkWidget* label_ = nullptr;
  unsigned timer_ = 0;
};

}  // namespace browser
