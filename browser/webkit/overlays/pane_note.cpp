#include "browser/overlays/pane_note.h"

#include <gtk/gtk.h>

namespace browser {

PaneNote::PaneNote()
    : OverlayLine(
          gtk_event_box_new(), "pane-note",
          "#pane-note { background-color: #fff8d0; color: #202020; border: 1px solid #a89c5a;"
          " border-left: none; border-bottom: none; border-radius: 0 4px 0 0; padding: 3px 8px; }",
          // Long enough to read two short sentences.
          {.seconds = 6}) {
  gtk_widget_set_halign(widget(), GTK_ALIGN_START);
  gtk_widget_set_valign(widget(), GTK_ALIGN_END);
  // One line, cut at its end in a narrow pane: a wrapped label laid over
  // the page is not given the height of its second line.
  gtk_label_set_ellipsize(GTK_LABEL(label()), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(label()), 0);
}

}  // namespace browser
