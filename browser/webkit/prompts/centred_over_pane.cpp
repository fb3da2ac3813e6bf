#include <gtk/gtk.h>

#include <algorithm>

#include "browser/prompts/desktop_prompts.h"

namespace browser {
namespace {

void PlaceNow(GtkWindow* dialog, GtkWidget* pane) {
  GtkWidget* top = gtk_widget_get_toplevel(pane);
  if (!top || !GTK_IS_WINDOW(top) || !gtk_widget_get_mapped(top)) return;
  int pane_x = 0, pane_y = 0;
  if (!gtk_widget_translate_coordinates(pane, top, 0, 0, &pane_x, &pane_y)) return;
  int x = 0, y = 0, width = 0, height = 0, dialog_width = 0, dialog_height = 0;
  gtk_window_get_position(GTK_WINDOW(top), &x, &y);
  gtk_window_get_size(GTK_WINDOW(top), &width, &height);
  gtk_window_get_size(dialog, &dialog_width, &dialog_height);
  // No larger than the window below the pane's top (a dialog's own minimum
  // size still wins).
  if (dialog_width > width || dialog_height > height - pane_y) {
    gtk_window_resize(dialog, std::min(dialog_width, width),
                      std::min(dialog_height, height - pane_y));
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(GTK_WIDGET(dialog), &minimum, nullptr);
    dialog_width = std::max(minimum.width, std::min(dialog_width, width));
    dialog_height = std::max(minimum.height, std::min(dialog_height, height - pane_y));
  }
  // Centred on the window if that leaves the frame above the pane free.
  const int centred = y + (height - dialog_height) / 2;
  gtk_window_move(dialog, std::max(0, x + (width - dialog_width) / 2),
                  std::max(centred, y + pane_y));
}

}  // namespace

void CentredOverPane::OverPane(GtkWindow* dialog, GtkWidget* pane) {
  gtk_window_set_position(dialog, GTK_WIN_POS_NONE);
  // Its size is known once it is mapped (a file chooser restores its own).
  g_signal_connect_data(
      dialog, "map",
      G_CALLBACK(+[](GtkWidget* d, gpointer pane) { PlaceNow(GTK_WINDOW(d), GTK_WIDGET(pane)); }),
      g_object_ref(pane), +[](gpointer pane, GClosure*) { g_object_unref(pane); },
      GConnectFlags(0));
}

}  // namespace browser
