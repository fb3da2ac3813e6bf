// The top-level windows the code under test has opened, by kind: message
// boxes, file choosers, print dialogs.
#pragma once

#include <gtk/gtk.h>

#include <vector>

namespace test_toplevels {

// The top-level windows of `type` (a class or an interface), only those
// shown with `only_visible`.
inline std::vector<GtkWidget*> OfType(GType type, bool only_visible = true) {
  std::vector<GtkWidget*> found;
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l; l = l->next)
    if (G_TYPE_CHECK_INSTANCE_TYPE(l->data, type) &&
        (!only_visible || gtk_widget_get_visible(GTK_WIDGET(l->data))))
      found.push_back(GTK_WIDGET(l->data));
  g_list_free(windows);
  return found;
}

}  // namespace test_toplevels
