#include "platform/container_widgets.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <vector>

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

platform::Container* OwnerOf(AtkObject* object) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget ? static_cast<platform::Container*>(g_object_get_data(G_OBJECT(widget), kOwnerKey))
                : nullptr;
}

gint GetNChildren(AtkObject* object) {
  platform::Container* owner = OwnerOf(object);
  return owner ? static_cast<gint>(owner->AccessibleControls().size()) : 0;
}

AtkObject* RefChild(AtkObject* object, gint i) {
  platform::Container* owner = OwnerOf(object);
  if (!owner || i < 0) return nullptr;
  const auto controls = owner->AccessibleControls();
  if (static_cast<std::size_t>(i) >= controls.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(controls[i]->Accessible()));
}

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

GType SurfaceType() {
  using platform::RegisterStaticType, platform::RegisterWidgetType;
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

// ---- the container's window: only its visible children ----

std::vector<GtkWidget*> VisibleChildren(GtkWidget* container) {
  std::vector<GtkWidget*> out;
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* l = children; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) out.push_back(GTK_WIDGET(l->data));
  g_list_free(children);
  return out;
}

gint LayoutNChildren(AtkObject* object) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget ? static_cast<gint>(VisibleChildren(widget).size()) : 0;
}

AtkObject* LayoutRefChild(AtkObject* object, gint i) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  if (!widget || i < 0) return nullptr;
  const auto children = VisibleChildren(widget);
  if (static_cast<std::size_t>(i) >= children.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(gtk_widget_get_accessible(children[i])));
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
  return GTK_WIDGET(
      g_object_new(LayoutType(), "hadjustment", nullptr, "vadjustment", nullptr, nullptr));
}

void AnnounceWindowVisibility(GtkWidget* container, GtkWidget* child) {
  AtkObject* accessible = gtk_widget_get_accessible(container);
  const auto children = VisibleChildren(container);
  if (gtk_widget_get_visible(child)) {
    for (std::size_t i = 0; i < children.size(); ++i)
      if (children[i] == child)
        g_signal_emit_by_name(accessible, "children-changed::add", static_cast<gint>(i),
                              gtk_widget_get_accessible(child));
  } else {
    // Where it stood among the visible ones: before the first that follows it.
    gint index = 0;
    GList* all = gtk_container_get_children(GTK_CONTAINER(container));
    for (GList* l = all; l && l->data != child; l = l->next)
      if (gtk_widget_get_visible(GTK_WIDGET(l->data))) ++index;
    g_list_free(all);
    g_signal_emit_by_name(accessible, "children-changed::remove", index,
                          gtk_widget_get_accessible(child));
  }
}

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

void SetFocusObject(Container* owner, GraphicControl* control) {
  if (AtkObject* surface = SurfaceAccessible(owner))
    g_object_set_data(G_OBJECT(surface), kFocusObjectKey,
                      control ? control->Accessible() : nullptr);
}

}  // namespace platform
