// The window a widget is shown in.
#pragma once

#include <gtk/gtk.h>

namespace browser {

// The window `widget` is shown in, or null while it is in none.
inline GtkWindow* WindowOf(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  return (top && gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top)) ? GTK_WINDOW(top) : nullptr;
}

}  // namespace browser
