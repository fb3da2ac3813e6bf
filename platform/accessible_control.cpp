/*
 * Lets assistive technology read, focus and click the program's graphic controls through ATK.
 * NewControlAccessible picks a GObject type by role and gives it a plain pointer to the control;
 * the callbacks in the class and interface tables then ask the live control at the time of the
 * call. The object is reference-counted and can outlive its control, so DetachControlAccessible
 * has to clear that pointer before the control goes, and callbacks that need the control test it
 * first. The Announce functions carry changes the other way, from control to reader.
 */
#include "platform/accessible_control.h"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include "platform/application.h"
#include "platform/container.h"
#include "platform/container_widgets.h"
#include "platform/form.h"
#include "platform/graphic_control.h"
#include "platform/static_type.h"

// GObject types in the C way: the instance memory is GLib's, so the fields
// are plain pointers, set and cleared by hand.
struct VelmaroControlAccessible {
  // Has to stay the first member: GObject's casts and the one in Self rely on the parent and this
  // struct starting at the same address.
  AtkObject parent;
  platform::GraphicControl* control;  // null once the control is gone
  gchar* name;                        // the last name handed out
  // Source id of the click waiting in the main loop, 0 when there is none.
  guint click_idle;
};
struct VelmaroControlAccessibleClass {
  AtkObjectClass parent_class;
};

namespace {

using platform::AccessibleRole;
using platform::GraphicControl;

// Takes AtkComponent, AtkAction and AtkText pointers too, since a GObject interface pointer is the
// instance itself. The cast checks nothing, so the object must be of one of the types registered
// below.
VelmaroControlAccessible* Self(gpointer object) {
  return reinterpret_cast<VelmaroControlAccessible*>(object);
}

GraphicControl* ControlOf(gpointer object) { return Self(object)->control; }

AtkRole AtkRoleOf(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::PushButton: return ATK_ROLE_PUSH_BUTTON;
    case AccessibleRole::Label: return ATK_ROLE_LABEL;
    case AccessibleRole::StatusBar: return ATK_ROLE_STATUSBAR;
    case AccessibleRole::Ignored: break;
  }
  // Ignored ends up here; NewControlAccessible does not turn such a control away but gives it a
  // text object with this role.
  return ATK_ROLE_UNKNOWN;
}

// Shown on screen: the control, its container and every container above it.
bool IsShowing(GraphicControl* control) {
  if (!control->visible()) return false;
  platform::Container* parent = control->parent();
  return parent && gtk_widget_get_mapped(parent->surface());
}

// ---- AtkObject ----

const gchar* GetName(AtkObject* object) {
  // ATK's caller does not free the name, so the object keeps the copy. A pointer handed out
  // earlier dies at the next call.
  VelmaroControlAccessible* self = Self(object);
  if (!self->control) return nullptr;
  g_free(self->name);
  self->name = g_strdup(self->control->AccessibleName().c_str());
  return self->name;
}

gint GetIndexInParent(AtkObject* object) {
  GraphicControl* control = ControlOf(object);
  if (!control || !control->parent()) return -1;
  return control->parent()->AccessibleIndexOf(control);
}

AtkAttributeSet* GetAttributes(AtkObject* object) {
  GraphicControl* control = ControlOf(object);
  if (!control || control->accessible_role() != AccessibleRole::StatusBar) return nullptr;
  // A live region: screen readers speak a new status without being asked.
  AtkAttributeSet* attributes = nullptr;
  // The caller frees the list with its strings, hence a GLib copy of each, even of the constants.
  for (const char* name : {"live", "container-live"}) {
    auto* attribute = g_new(AtkAttribute, 1);
    attribute->name = g_strdup(name);
    attribute->value = g_strdup("polite");
    attributes = g_slist_append(attributes, attribute);
  }
  return attributes;
}

void Finalize(GObject* object) {
  VelmaroControlAccessible* self = Self(object);
  if (self->click_idle) g_source_remove(self->click_idle);
  g_free(self->name);
  // Goes to ATK's class by its fixed type. The button and text types inherit this function, and
  // for them the instance's parent class would lead straight back here without end.
  G_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->finalize(object);
}

AtkStateSet* RefStateSet(AtkObject* object) {
  AtkStateSet* states = ATK_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->ref_state_set(object);
  GraphicControl* control = ControlOf(object);
  // With the control gone, only the base class's states and DEFUNCT are reported; nothing below
  // may touch the pointer.
  if (!control) {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
  }
  atk_state_set_add_state(states, ATK_STATE_ENABLED);
  atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
  if (control->visible()) atk_state_set_add_state(states, ATK_STATE_VISIBLE);
  if (IsShowing(control)) atk_state_set_add_state(states, ATK_STATE_SHOWING);
  if (control->tab_stop()) atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
  if (control->parent() && control->parent()->HasKeyboardFocusOn(control))
    atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  return states;
}

// ---- AtkComponent ----

void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coords) {
  *x = *y = *width = *height = -1;
  GraphicControl* control = ControlOf(component);
  if (!control || !control->parent()) return;
  const platform::Rect& r = control->bounds();
  *width = r.width;
  *height = r.height;
  // The bounds already count from the container's surface, so they need no conversion.
  if (coords == ATK_XY_PARENT) {
    *x = r.left;
    *y = r.top;
    return;
  }
  GtkWidget* surface = control->parent()->surface();
  // An unrealized surface has no window yet: the size is then known, but x and y stay -1.
  GdkWindow* window = gtk_widget_get_window(surface);
  if (!window) return;
  int ox = 0, oy = 0;
  gdk_window_get_origin(window, &ox, &oy);
  if (coords == ATK_XY_WINDOW) {
    // Example: surface at 500,300 on the screen, toplevel at 400,200, control at 10,20 in the
    // surface. Window coordinates give 110,120; screen coordinates skip this step and give
    // 510,320.
    int tx = 0, ty = 0;
    gdk_window_get_origin(gdk_window_get_toplevel(window), &tx, &ty);
    ox -= tx;
    oy -= ty;
  }
  *x = ox + r.left;
  *y = oy + r.top;
}

gboolean GrabFocus(AtkComponent* component) {
  GraphicControl* control = ControlOf(component);
  if (!control || !control->tab_stop() || !control->parent()) return FALSE;
  platform::Form* form = control->parent()->OwnerForm();
  return form && form->FocusControl(control);
}

void InitComponent(gpointer raw, gpointer) {
  auto* iface = static_cast<AtkComponentIface*>(raw);
  iface->get_extents = GetExtents;
  iface->grab_focus = GrabFocus;
}

// ---- AtkAction ----

constexpr const char* kClick = "click";

gint GetNActions(AtkAction* action) { return ControlOf(action) ? 1 : 0; }

const gchar* GetActionName(AtkAction*, gint i) { return i == 0 ? kClick : nullptr; }

const gchar* GetLocalizedActionName(AtkAction*, gint i) { return i == 0 ? "单击" : nullptr; }

gboolean RunClick(gpointer data) {
  VelmaroControlAccessible* self = Self(data);
  // Cleared first, so that DoAction can queue another click while a handler runs a loop of its
  // own.
  self->click_idle = 0;
  // Good only until the focus moves: that may run code which destroys the control, so the click
  // below reads the field afresh.
  GraphicControl* control = self->control;
  if (!control) return G_SOURCE_REMOVE;
  // The reader's user acts where the reader stands: a keyboard stop takes
  // the focus first, as a toolkit button does when it is clicked, and the
  // frame shows what it shows for a focused control.
  if (control->tab_stop() && control->parent())
    if (platform::Form* form = control->parent()->OwnerForm()) form->FocusControl(control);
  // The very handler a mouse click runs, bound with the application's guard.
  if (self->control) self->control->Click();
  return G_SOURCE_REMOVE;
}

// The click runs after the request has been answered, as the toolkit's own
// buttons do: a handler may open a box with a loop of its own, and the
// screen reader must not wait for it.
gboolean DoAction(AtkAction* action, gint i) {
  VelmaroControlAccessible* self = Self(action);
  GraphicControl* control = self->control;
  if (i != 0 || !control || !IsShowing(control)) return FALSE;
  // While a message box is open the frame takes no input, from anyone.
  platform::Application* app = platform::Application::Instance();
  if (app && !app->open_boxes().empty()) return FALSE;
  // One click waits at a time; a further request is refused, not queued.
  if (self->click_idle) return FALSE;
  // The idle source holds a reference until it is removed, so the object outlives the wait. Should
  // the control go meanwhile, RunClick finds null and does nothing.
  self->click_idle =
      g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunClick, g_object_ref(self), g_object_unref);
  return TRUE;
}

void InitAction(gpointer raw, gpointer) {
  auto* iface = static_cast<AtkActionIface*>(raw);
  iface->get_n_actions = GetNActions;
  iface->get_name = GetActionName;
  iface->get_localized_name = GetLocalizedActionName;
  iface->do_action = DoAction;
}

// ---- AtkText (labels and the status bar) ----

std::string TextOf(gpointer object) {
  GraphicControl* control = ControlOf(object);
  return control ? control->AccessibleName() : std::string();
}

gchar* GetText(AtkText* text, gint start, gint end) {
  const std::string all = TextOf(text);
  const glong length = g_utf8_strlen(all.c_str(), -1);
  // Offsets count characters, not bytes. The end is settled first because the start is held to it:
  // for "Ready", 2 to -1 becomes 2 to 5 and gives "ady", while 7 to 9 becomes 5 to 5 and gives an
  // empty string.
  if (end < 0 || end > length) end = static_cast<gint>(length);
  if (start < 0) start = 0;
  if (start > end) start = end;
  return g_utf8_substring(all.c_str(), start, end);
}

gint GetCharacterCount(AtkText* text) {
  return static_cast<gint>(g_utf8_strlen(TextOf(text).c_str(), -1));
}

gunichar GetCharacterAtOffset(AtkText* text, gint offset) {
  const std::string all = TextOf(text);
  // The offset just past the last character also yields 0.
  if (offset < 0 || offset >= g_utf8_strlen(all.c_str(), -1)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(all.c_str(), offset));
}

gint GetCaretOffset(AtkText*) { return 0; }

void InitText(gpointer raw, gpointer) {
  auto* iface = static_cast<AtkTextIface*>(raw);
  iface->get_text = GetText;
  iface->get_character_count = GetCharacterCount;
  iface->get_character_at_offset = GetCharacterAtOffset;
  iface->get_caret_offset = GetCaretOffset;
}

// ---- the types ----

void ClassInit(gpointer klass, gpointer) {
  // Installed on the base type alone: the button and text types pass no class initializer and
  // inherit these entries.
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = GetName;
  atk->get_index_in_parent = GetIndexInParent;
  atk->ref_state_set = RefStateSet;
  atk->get_attributes = GetAttributes;
}

// Every control's accessible object, with the interface of its kind.
GType AccessibleType(GType parent, const char* name, GClassInitFunc class_init, GType interface,
                     GInterfaceInitFunc interface_init) {
  return platform::RegisterStaticType<VelmaroControlAccessibleClass, VelmaroControlAccessible>(
      parent, name, class_init, interface, interface_init);
}

GType BaseType() {
  // The static registers the type once, at first use; GLib refuses a second type of the same name.
  static const GType type = AccessibleType(ATK_TYPE_OBJECT, "VelmaroControlAccessible", ClassInit,
                                           ATK_TYPE_COMPONENT, InitComponent);
  return type;
}

GType ButtonType() {
  static const GType type =
      AccessibleType(BaseType(), "VelmaroButtonAccessible", nullptr, ATK_TYPE_ACTION, InitAction);
  return type;
}

GType TextType() {
  static const GType type =
      AccessibleType(BaseType(), "VelmaroTextAccessible", nullptr, ATK_TYPE_TEXT, InitText);
  return type;
}

}  // namespace

namespace platform {

AtkObject* NewControlAccessible(GraphicControl* control) {
  const AccessibleRole role = control->accessible_role();
  // Whatever is not a push button gets the text interface and offers no action.
  const GType type = role == AccessibleRole::PushButton ? ButtonType() : TextType();
  auto* object = ATK_OBJECT(g_object_new(type, nullptr));
  Self(object)->control = control;
  object->role = AtkRoleOf(role);
  if (control->parent()) atk_object_set_parent(object, ContainerAccessible(control->parent()));
  return object;
}

void DetachControlAccessible(AtkObject* accessible) {
  VelmaroControlAccessible* self = Self(accessible);
  // A second call does nothing, so DEFUNCT is announced once.
  if (!self->control) return;
  // Cleared before the signal, so that a listener asking back already meets a defunct object.
  self->control = nullptr;
  atk_object_notify_state_change(accessible, ATK_STATE_DEFUNCT, TRUE);
}

void AnnounceTextChanged(AtkObject* accessible, const std::string& old_text,
                         const std::string& new_text) {
  // The text counts as replaced whole: "Ready" to "Saving" removes 5 characters at 0, then inserts
  // 6 at 0. Both signals belong to AtkText, so the object must be of the text type.
  if (!old_text.empty())
    g_signal_emit_by_name(accessible, "text-remove", 0,
                          static_cast<gint>(g_utf8_strlen(old_text.c_str(), -1)), old_text.c_str());
  if (!new_text.empty())
    g_signal_emit_by_name(accessible, "text-insert", 0,
                          static_cast<gint>(g_utf8_strlen(new_text.c_str(), -1)), new_text.c_str());
  g_object_notify(G_OBJECT(accessible), "accessible-name");
}

void AnnounceFocus(AtkObject* accessible, bool focused) {
  // Only sends the news; RefStateSet asks the container, which should have moved its focus by now
  // for the two to agree.
  atk_object_notify_state_change(accessible, ATK_STATE_FOCUSED, focused);
}

}  // namespace platform
