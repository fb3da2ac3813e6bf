/*
 * Defines the two GTK widget types behind a container, a drawing surface and a layout window, and
 * the accessible classes that describe them to assistive technology. The layout's accessible
 * answers child queries from the Container pointer kept on the widget under kOwnerKey, so it
 * reports children only between AttachContainerWidgets and DetachContainerWidgets. The surface's
 * accessible reports no children and no index, which keeps it out of the tree. The remaining
 * functions tie child windows to the container's accessible, announce visibility changes and
 * publish the focused painted control.
 */
#include "platform/container_widgets.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include "platform/container.h"
#include "platform/graphic_control.h"
#include "platform/static_type.h"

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
struct VelmaroLayout {
  GtkLayout parent;
};
struct VelmaroLayoutClass {
  GtkLayoutClass parent_class;
};
struct VelmaroLayoutAccessible {
  GtkContainerAccessible parent;
};
struct VelmaroLayoutAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};

namespace {

constexpr const char* kOwnerKey = "velmaro-container";
// The toolkit reports focus on the object stored under this key of a
// widget's accessible object instead of on the widget itself.
constexpr const char* kFocusObjectKey = "gail-focus-object";

// Null when the accessible has outlived its widget, or when no container is attached; callers
// treat both as having no children.
platform::Container* OwnerOf(AtkObject* object) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget ? static_cast<platform::Container*>(g_object_get_data(G_OBJECT(widget), kOwnerKey))
                : nullptr;
}

// IsWindowed decides which static_cast is valid. The result is borrowed, so a caller that hands it
// out must add a reference.
AtkObject* AccessibleOf(platform::Control* control) {
  if (control->IsWindowed())
    return gtk_widget_get_accessible(static_cast<platform::WinControl*>(control)->handle());
  return static_cast<platform::GraphicControl*>(control)->Accessible();
}

// ---- the surface: not in the tree; its controls are the container's children ----

void Initialize(AtkObject* object, gpointer data) {
  // Chains up by the fixed parent type. Peeking is enough, because a subclass instance is being
  // initialised and the parent class therefore exists. The role is set afterwards so that it
  // replaces the parent's choice.
  ATK_OBJECT_CLASS(g_type_class_peek(GTK_TYPE_WIDGET_ACCESSIBLE))->initialize(object, data);
  object->role = ATK_ROLE_PANEL;
}

gint NoChildren(AtkObject*) { return 0; }
AtkObject* NoChild(AtkObject*, gint) { return nullptr; }
gint NotAChild(AtkObject*) { return -1; }

void AccessibleClassInit(gpointer klass, gpointer) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = Initialize;
  atk->get_n_children = NoChildren;
  atk->ref_child = NoChild;
  atk->get_index_in_parent = NotAChild;
}

GType SurfaceType() {
  using platform::RegisterStaticType, platform::RegisterWidgetType;
  // A type name can be registered only once per process, so the result is kept in a static. The
  // accessible type is an argument and is therefore registered before the widget type that uses
  // it.
  static const GType type = RegisterWidgetType<VelmaroSurfaceClass, VelmaroSurface>(
      GTK_TYPE_DRAWING_AREA, "VelmaroSurface",
      RegisterStaticType<VelmaroSurfaceAccessibleClass, VelmaroSurfaceAccessible>(
          GTK_TYPE_WIDGET_ACCESSIBLE, "VelmaroSurfaceAccessible", AccessibleClassInit));
  return type;
}

AtkObject* SurfaceAccessible(platform::Container* owner) {
  GtkWidget* surface = owner->surface();
  return surface ? gtk_widget_get_accessible(surface) : nullptr;
}

// ---- the container's window: its painted controls and its windows ----

gint LayoutNChildren(AtkObject* object) {
  platform::Container* owner = OwnerOf(object);
  return owner ? static_cast<gint>(owner->AccessibleChildren().size()) : 0;
}

AtkObject* LayoutRefChild(AtkObject* object, gint i) {
  platform::Container* owner = OwnerOf(object);
  if (!owner || i < 0) return nullptr;
  const auto children = owner->AccessibleChildren();
  // With three children, indexes 0 to 2 are valid and 3 gives null.
  if (static_cast<std::size_t>(i) >= children.size()) return nullptr;
  // ATK expects ref_child to return a reference that the caller releases.
  return ATK_OBJECT(g_object_ref(AccessibleOf(children[i])));
}

void LayoutAccessibleClassInit(gpointer klass, gpointer) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = LayoutNChildren;
  atk->ref_child = LayoutRefChild;
}

GType LayoutType() {
  using platform::RegisterStaticType, platform::RegisterWidgetType;
  static const GType type = RegisterWidgetType<VelmaroLayoutClass, VelmaroLayout>(
      GTK_TYPE_LAYOUT, "VelmaroLayout",
      RegisterStaticType<VelmaroLayoutAccessibleClass, VelmaroLayoutAccessible>(
          GTK_TYPE_CONTAINER_ACCESSIBLE, "VelmaroLayoutAccessible", LayoutAccessibleClassInit));
  return type;
}

}  // namespace

namespace platform {

GtkWidget* NewContainerWidget() {
  // The final nullptr ends the property list; the ones before it are the values of the two
  // adjustments.
  return GTK_WIDGET(
      g_object_new(LayoutType(), "hadjustment", nullptr, "vadjustment", nullptr, nullptr));
}

GtkWidget* NewSurfaceWidget() { return GTK_WIDGET(g_object_new(SurfaceType(), nullptr)); }

void AttachContainerWidgets(Container* owner) {
  // The pointer is stored without ownership or a destroy callback, so it must be cleared before
  // the container goes away.
  g_object_set_data(G_OBJECT(owner->handle()), kOwnerKey, owner);
}

void DetachContainerWidgets(Container* owner) {
  g_object_set_data(G_OBJECT(owner->handle()), kOwnerKey, nullptr);
}

AtkObject* ContainerAccessible(Container* owner) {
  return gtk_widget_get_accessible(owner->handle());
}

void SetAccessibleParent(WinControl* child, Container* owner) {
  // Makes the upward link match LayoutRefChild, which lists the child window directly under the
  // owner.
  atk_object_set_parent(gtk_widget_get_accessible(child->handle()), ContainerAccessible(owner));
}

void AnnounceChildVisibility(Container* owner, Control* child, int index) {
  // The signal detail follows the child's present state, so call this after visible() has changed.
  // The index is passed on as given.
  g_signal_emit_by_name(gtk_widget_get_accessible(owner->handle()),
                        child->visible() ? "children-changed::add" : "children-changed::remove",
                        index, AccessibleOf(child));
}

void SetFocusObject(Container* owner, GraphicControl* control) {
  // A null control clears the entry. The control's accessible is stored without a reference, so
  // the entry must not outlast it.
  if (AtkObject* surface = SurfaceAccessible(owner))
    g_object_set_data(G_OBJECT(surface), kFocusObjectKey,
                      control ? control->Accessible() : nullptr);
}

}  // namespace platform
