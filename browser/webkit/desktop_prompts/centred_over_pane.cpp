#include <gtk/gtk.h>

#include <algorithm>

#include "browser/desktop_prompts/desktop_prompts.h"

namespace browser {
namespace {

constexpr const char* kPlacedSize = "velmaro-placed-size";

// `fit`: also made to fit (when it comes up; not when the user resizes it).
void PlaceNow(GtkWindow* dialog, GtkWidget* pane, bool fit) {
  GtkWidget* top = gtk_widget_get_toplevel(pane);
  if (!top || !GTK_IS_WINDOW(top) || !gtk_widget_get_mapped(top)) return;
  int pane_x = 0, pane_y = 0;
  if (!gtk_widget_translate_coordinates(pane, top, 0, 0, &pane_x, &pane_y)) return;
  int x = 0, y = 0, width = 0, height = 0, dialog_width = 0, dialog_height = 0;
  gtk_window_get_position(GTK_WINDOW(top), &x, &y);
  gtk_window_get_size(GTK_WINDOW(top), &width, &height);
  gtk_window_get_size(dialog, &dialog_width, &dialog_height);
  // No larger than leaves the frame above the pane free when it is
  // centred (a dialog's own minimum size still wins: then centred wins).
  const int room = std::max(1, height - 2 * pane_y);
  if (fit && (dialog_width > width || dialog_height > room)) {
    gtk_window_resize(dialog, std::min(dialog_width, width), std::min(dialog_height, room));
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(GTK_WIDGET(dialog), &minimum, nullptr);
    dialog_width = std::max(minimum.width, std::min(dialog_width, width));
    dialog_height = std::max(minimum.height, std::min(dialog_height, room));
  }
  // The window manager's frame, once it has one, is part of what is
  // centred (a move places the frame's corner).
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(dialog));
      surface && gtk_widget_get_mapped(GTK_WIDGET(dialog))) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(surface, &frame);
    dialog_width += std::max(0, frame.width - gdk_window_get_width(surface));
    dialog_height += std::max(0, frame.height - gdk_window_get_height(surface));
  }
  // Placed again only when its size changes, never for a move of the user's.
  const int placed = (dialog_width << 16) | (dialog_height & 0xffff);
  if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(dialog), kPlacedSize)) == placed) return;
  g_object_set_data(G_OBJECT(dialog), kPlacedSize, GINT_TO_POINTER(placed));
  gtk_window_move(dialog, std::max(0, x + (width - dialog_width) / 2),
                  std::max(0, y + (height - dialog_height) / 2));
}

}  // namespace

void CentredOverPane::OverPane(GtkWindow* dialog, GtkWidget* pane) {
  gtk_window_set_position(dialog, GTK_WIN_POS_NONE);
  // Its size is known once it is mapped (a file chooser restores its own),
  // its frame once it is on screen.
  g_signal_connect_data(
      dialog, "map", G_CALLBACK(+[](GtkWidget* d, gpointer pane) {
        PlaceNow(GTK_WINDOW(d), GTK_WIDGET(pane), true);
      }),
      g_object_ref(pane), +[](gpointer pane, GClosure*) { g_object_unref(pane); },
      GConnectFlags(0));
  // (A file chooser takes the size it restores after it is mapped.)
  g_signal_connect_data(
      dialog, "configure-event", G_CALLBACK(+[](GtkWidget* d, GdkEvent*, gpointer pane) {
        if (gtk_widget_get_mapped(d)) PlaceNow(GTK_WINDOW(d), GTK_WIDGET(pane), false);
        return gboolean(FALSE);
      }),
      g_object_ref(pane), +[](gpointer pane, GClosure*) { g_object_unref(pane); },
      GConnectFlags(0));
  g_signal_connect_data(
      dialog, "map-event", G_CALLBACK(+[](GtkWidget* d, GdkEvent*, gpointer pane) {
        PlaceNow(GTK_WINDOW(d), GTK_WIDGET(pane), true);
        return gboolean(FALSE);
      }),
      g_object_ref(pane), +[](gpointer pane, GClosure*) { g_object_unref(pane); },
      GConnectFlags(0));
}

}  // namespace browser
