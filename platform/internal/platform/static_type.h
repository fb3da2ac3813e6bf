// Registering the platform's own GObject types, once each per process.
#pragma once

#include <gtk/gtk.h>

namespace platform {

// The type `name`, derived from `parent`, with the class and instance
// structs `Class` and `Instance`; optionally with one interface.
template <typename Class, typename Instance>
GType RegisterStaticType(GType parent, const char* name, GClassInitFunc class_init,
                         GType interface = G_TYPE_INVALID,
                         GInterfaceInitFunc interface_init = nullptr) {
  const GType type = g_type_register_static_simple(parent, name, sizeof(Class), class_init,
                                                   sizeof(Instance), nullptr, GTypeFlags(0));
  if (interface != G_TYPE_INVALID) {
    const GInterfaceInfo info = {interface_init, nullptr, nullptr};
    g_type_add_interface_static(type, interface, &info);
  }
  return type;
}

// A widget type `name`, derived from `parent`, whose accessible objects
// are of the type `accessible`.
template <typename Class, typename Instance>
GType RegisterWidgetType(GType parent, const char* name, GType accessible) {
  GTypeInfo info = {};
  info.class_size = sizeof(Class);
  info.class_init = [](gpointer klass, gpointer data) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass),
                                         static_cast<GType>(GPOINTER_TO_SIZE(data)));
  };
  info.class_data = GSIZE_TO_POINTER(accessible);
  info.instance_size = sizeof(Instance);
  return g_type_register_static(parent, name, &info, GTypeFlags(0));
}

}  // namespace platform
