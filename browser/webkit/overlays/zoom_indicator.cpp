/*
 * Shows the zoom level as a percentage in the middle of the pane for a second and a half after a
 * change, using OverlayLine's label and timer.
 */
#include "browser/overlays/zoom_indicator.h"

#include <gtk/gtk.h>

#include <cmath>
#include <string>

namespace browser {

ZoomIndicator::ZoomIndicator()
    : OverlayLine(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0), "zoom-indicator",
                  "#zoom-indicator { background-color: rgba(32, 32, 32, 0.82); border-radius: 8px;"
                  " padding: 10px 22px; }"
                  "#zoom-indicator label { color: #ffffff; font-size: 22px; font-weight: bold; }",
                  {.ms = 1500}) {
  gtk_widget_set_halign(widget(), GTK_ALIGN_CENTER);
  gtk_widget_set_valign(widget(), GTK_ALIGN_CENTER);
}

void ZoomIndicator::Show(double level) {
  // Rounded before the comparison: 1.1 gives 110, and 1.004 counts as 100 and hides the line.
  const long percent = std::lround(level * 100);
  if (percent == 100) return Hide();
  // Each change shows it afresh for the whole time.
  OverlayLine::Show(std::to_string(percent) + "%");
}

}  // namespace browser
