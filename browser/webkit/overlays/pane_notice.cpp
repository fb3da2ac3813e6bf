/*
 * Lays a wrapping line of text across the top of the pane for ten seconds, or until it is clicked;
 * the label, the timer and the hiding come from OverlayLine.
 */
#include "browser/overlays/pane_notice.h"

#include <gtk/gtk.h>

namespace browser {

PaneNotice::PaneNotice()
    : OverlayLine(gtk_event_box_new(), "pane-notice",
                  "#pane-notice { background-color: #fff1b8; border-bottom: 1px solid #c9a227; }"
                  "#pane-notice label { color: #3a2f00; padding: 6px 10px; }",
                  {.ms = 10000}) {
  gtk_widget_set_halign(widget(), GTK_ALIGN_FILL);
  gtk_widget_set_valign(widget(), GTK_ALIGN_START);
  gtk_label_set_line_wrap(GTK_LABEL(label()), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label()), 0.0f);
  // A click on the line puts it away.
  g_signal_connect_swapped(widget(), "button-press-event", G_CALLBACK(+[](PaneNotice* self) {
                             self->Hide();
                             // TRUE ends the handling of the event here, so the click does not go
                             // on to parent widgets.
                             return gboolean(TRUE);
                           }),
                           this);
}

}  // namespace browser
