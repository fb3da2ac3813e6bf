/*
 * Provides a drawing-area widget whose accessible object presents a container's controls as its
 * children. The widget carries a plain pointer to its Container, which the ATK overrides look up
 * on each call, so a detached widget reports no children. The announcements and the focus setter
 * go the other way, from the container to its surface's accessible object, and do nothing when
 * there is none.
 */
#include "platform/surface_widget.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include "platform/container.h"
#include "platform/graphic_control.h"

// The base struct must come first in these instance and class structs, since GObject casts between
// a type and its base by address.
struct VelmaroSurface {
  GtkDrawingArea parent;
};
struct VelmaroSurfaceClass {
  GtkDrawingAreaClass parent_class;
};
struct VelmaroSurfaceAccessible {
  GtkWidgetAccessible parent;
};
struct VelmaroSurfaceAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};

namespace {

constexpr const char* kOwnerKey = "velmaro-container";
// The toolkit reports focus on the object stored under this key of a
// widget's accessible object instead of on the widget itself.
constexpr const char* kFocusObjectKey = "gail-focus-object";

// Null once the widget is gone, which an accessible object may outlive, or once
// DetachSurfaceWidget has cleared the key.
platform::Container* OwnerOf(AtkObject* object) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget ? static_cast<platform::Container*>(g_object_get_data(G_OBJECT(widget), kOwnerKey))
                : nullptr;
}

gint GetNChildren(AtkObject* object) {
  platform::Container* owner = OwnerOf(object);
  return owner ? static_cast<gint>(owner->AccessibleControls().size()) : 0;
}

// ATK expects a reference the caller owns, hence the g_object_ref. Indexes follow the list
// GetNChildren counts: with 3 controls, 0 to 2 are valid and 3 gives null.
AtkObject* RefChild(AtkObject* object, gint i) {
  platform::Container* owner = OwnerOf(object);
  if (!owner || i < 0) return nullptr;
  const auto controls = owner->AccessibleControls();
  if (static_cast<std::size_t>(i) >= controls.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(controls[i]->Accessible()));
}

// The base initialize runs first, so the role set after it is the one that stays.
void Initialize(AtkObject* object, gpointer data) {
  ATK_OBJECT_CLASS(g_type_class_peek(GTK_TYPE_WIDGET_ACCESSIBLE))->initialize(object, data);
  // A plain grouping, not a picture: its content is in its children.
  object->role = ATK_ROLE_PANEL;
}

void AccessibleClassInit(gpointer klass, gpointer) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = Initialize;
  atk->get_n_children = GetNChildren;
  atk->ref_child = RefChild;
}

// A type name can be registered only once per process, so the id is kept for later calls.
GType AccessibleType() {
  static GType type = 0;
  if (!type)
    type = g_type_register_static_simple(
        GTK_TYPE_WIDGET_ACCESSIBLE, "VelmaroSurfaceAccessible",
        sizeof(VelmaroSurfaceAccessibleClass), AccessibleClassInit,
        sizeof(VelmaroSurfaceAccessible), nullptr, GTypeFlags(0));
  return type;
}

void SurfaceClassInit(gpointer klass, gpointer) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), AccessibleType());
}

GType SurfaceType() {
  static GType type = 0;
  if (!type)
    type = g_type_register_static_simple(GTK_TYPE_DRAWING_AREA, "VelmaroSurface",
                                         sizeof(VelmaroSurfaceClass), SurfaceClassInit,
                                         sizeof(VelmaroSurface), nullptr, GTypeFlags(0));
  return type;
}

AtkObject* SurfaceAccessible(platform::Container* owner) {
  GtkWidget* surface = owner->surface();
  return surface ? gtk_widget_get_accessible(surface) : nullptr;
}

}  // namespace

namespace platform {

// The owner is stored without a reference or destroy notify: call DetachSurfaceWidget before the
// container goes if the widget may outlive it.
GtkWidget* NewSurfaceWidget(Container* owner) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(SurfaceType(), nullptr));
  g_object_set_data(G_OBJECT(widget), kOwnerKey, owner);
  return widget;
}

void DetachSurfaceWidget(GtkWidget* surface) {
  g_object_set_data(G_OBJECT(surface), kOwnerKey, nullptr);
}

void AnnounceChildAdded(Container* owner, GraphicControl* control, int index) {
  if (AtkObject* surface = SurfaceAccessible(owner))
    g_signal_emit_by_name(surface, "children-changed::add", index, control->Accessible());
}

void AnnounceChildRemoved(Container* owner, GraphicControl* control, int index) {
  if (AtkObject* surface = SurfaceAccessible(owner))
    g_signal_emit_by_name(surface, "children-changed::remove", index, control->Accessible());
}

// A null control clears the entry. The pointer is borrowed, so clear it before the control's
// accessible object is freed.
void SetFocusObject(Container* owner, GraphicControl* control) {
  if (AtkObject* surface = SurfaceAccessible(owner))
    g_object_set_data(G_OBJECT(surface), kFocusObjectKey,
                      control ? control->Accessible() : nullptr);
}

}  // namespace platform
