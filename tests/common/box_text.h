// The text a message box shows, for the tests that answer boxes.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace box_text {

// The text of the first label inside `widget`.
inline std::string FirstLabel(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  if (!GTK_IS_CONTAINER(widget)) return {};
  std::string found;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l && found.empty(); l = l->next)
    found = FirstLabel(GTK_WIDGET(l->data));
  g_list_free(children);
  return found;
}

// The message of a box (a GtkDialog) the program opened.
inline std::string Of(GtkWidget* box) {
  return FirstLabel(gtk_dialog_get_content_area(GTK_DIALOG(box)));
}

// The words on the buttons inside `widget` (a box's answers), in order.
inline void CollectButtons(GtkWidget* widget, std::vector<std::string>& out) {
  if (GTK_IS_BUTTON(widget)) {
    const gchar* label = gtk_button_get_label(GTK_BUTTON(widget));
    out.push_back(label ? label : "");
    return;
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l; l = l->next) CollectButtons(GTK_WIDGET(l->data), out);
  g_list_free(children);
}

inline std::vector<std::string> Buttons(GtkWidget* box) {
  std::vector<std::string> out;
  CollectButtons(box, out);
  return out;
}

}  // namespace box_text
