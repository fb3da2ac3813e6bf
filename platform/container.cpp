#include "platform/container.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/accessible_control.h"
#include "platform/container_widgets.h"
#include "platform/form.h"
#include "platform/graphic_control.h"
#include "platform/mouse_buttons.h"
#include "platform/system_colours.h"
#include "support/gobject_ref.h"

namespace platform {

namespace {

ShiftState ShiftFromModifiers(unsigned state) {
  ShiftState shift = 0;
  if (state & GDK_SHIFT_MASK) shift |= ssShift;
  if (state & GDK_MOD1_MASK) shift |= ssAlt;
  if (state & GDK_CONTROL_MASK) shift |= ssCtrl;
  if (state & GDK_BUTTON1_MASK) shift |= ssLeft;
  if (state & GDK_BUTTON2_MASK) shift |= ssMiddle;
  if (state & GDK_BUTTON3_MASK) shift |= ssRight;
  return shift;
}

ShiftState ShiftOfButton(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return ssLeft;
    case MouseButton::Middle: return ssMiddle;
    case MouseButton::Right: return ssRight;
    default: return 0;
  }
}

void SetSource(cairo_t* cr, Colour c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

}  // namespace

// Every container starts with the button face, as panels have it on the
// desktop; a layout's Color replaces it.
Container::Container(std::string name)
    : WinControl(std::move(name), NewContainerWidget()), colour_(kButtonFace) {
  surface_ = WidgetRef::Sink(NewSurfaceWidget());
  GtkWidget* surface = surface_.get();
  gtk_widget_set_name(surface, (this->name() + "-surface").c_str());
  gtk_widget_add_events(surface, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK |
                                     GDK_ENTER_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(surface, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(surface, "button-press-event", G_CALLBACK(OnButton), this);
  g_signal_connect(surface, "button-release-event", G_CALLBACK(OnButton), this);
  g_signal_connect(surface, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(surface, "leave-notify-event", G_CALLBACK(OnLeave), this);
  g_signal_connect(surface, "enter-notify-event", G_CALLBACK(OnEnter), this);
  g_signal_connect(surface, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(surface, "focus-in-event", G_CALLBACK(OnFocusChange), this);
  g_signal_connect(surface, "focus-out-event", G_CALLBACK(OnFocusChange), this);
  gtk_layout_put(GTK_LAYOUT(handle()), surface, 0, 0);
  gtk_widget_show(surface);
  AttachContainerWidgets(this);
  router_.on_hover_changed = [this](GraphicControl* control) { HoverChanged(control); };
}

Container::~Container() {
  // The surface's handlers point at this object; cut them before it goes.
  g_signal_handlers_disconnect_by_data(surface_.get(), this);
  DetachContainerWidgets(this);
}

Form* Container::OwnerForm() { return parent() ? parent()->OwnerForm() : nullptr; }

void Container::Insert(Control* control) {
  control->AttachTo(this);
  controls_.push_back(control);
  if (control->IsWindowed()) {
    auto* child = static_cast<WinControl*>(control);
    gtk_layout_put(GTK_LAYOUT(handle()), child->handle(), control->bounds().left,
                   control->bounds().top);
    // Its place among the container's accessible children is found by
    // asking the container, not by the toolkit's order of its windows.
    SetAccessibleParent(child, this);
    PlaceChild(child);
    if (control->visible()) gtk_widget_show(child->handle());
  } else {
    auto* graphic = static_cast<GraphicControl*>(control);
    graphic->Invalidate();
    // The surface takes the keyboard focus for the controls painted on it
    // that are tab stops; the form decides when (see focus_order.h).
    if (graphic->tab_stop()) gtk_widget_set_can_focus(surface_.get(), TRUE);
  }
}

void Container::PlaceChild(WinControl* child) {
  const Rect& r = child->bounds();
  gtk_layout_move(GTK_LAYOUT(handle()), child->handle(), r.left, r.top);
  gtk_widget_set_size_request(child->handle(), r.width, r.height);
}

void Container::BoundsChanged(const Rect& old_bounds) {
  const Rect& r = bounds();
  gtk_widget_set_size_request(handle(), r.width, r.height);
  gtk_layout_set_size(GTK_LAYOUT(handle()), r.width, r.height);
  gtk_widget_set_size_request(surface_.get(), r.width, r.height);
  WinControl::BoundsChanged(old_bounds);
}

void Container::InvalidateRect(const Rect& rect) {
  if (rect.width > 0 && rect.height > 0)
    gtk_widget_queue_draw_area(surface_.get(), rect.left, rect.top, rect.width, rect.height);
}

void Container::Restack() {
  for (Control* control : controls_) {
    if (!control->IsWindowed()) continue;
    GtkWidget* widget = static_cast<WinControl*>(control)->handle();
    if (gtk_widget_get_realized(widget) && gtk_widget_get_has_window(widget))
      gdk_window_raise(gtk_widget_get_window(widget));
  }
}

void Container::SetColour(const Colour& colour) {
  colour_ = colour;
  InvalidateRect(ClientRect());
}

void Container::PaintBackground(cairo_t* cr) {
  SetSource(cr, colour_);
  cairo_paint(cr);
}

void Panel::PaintBackground(cairo_t* cr) {
  const double w = bounds().width;
  const double h = bounds().height;
  SetSource(cr, colour());
  cairo_paint(cr);
  cairo_set_line_width(cr, 1);
  // Raised edge: light on the top and left, dark at the bottom and right.
  SetSource(cr, kButtonHighlight);
  cairo_move_to(cr, 0.5, h - 1);
  cairo_line_to(cr, 0.5, 0.5);
  cairo_line_to(cr, w - 1, 0.5);
  cairo_stroke(cr);
  SetSource(cr, kButtonShadow);
  cairo_move_to(cr, w - 0.5, 0);
  cairo_line_to(cr, w - 0.5, h - 0.5);
  cairo_line_to(cr, 0, h - 0.5);
  cairo_stroke(cr);
}

namespace {

// A control a screen reader is told about while it is shown: every window,
// and the painted controls that have a role (the skin picture has none).
bool IsReadable(const Control* control) {
  return control->IsWindowed() ||
         static_cast<const GraphicControl*>(control)->accessible_role() != AccessibleRole::Ignored;
}

int ReadingKey(const Control* control) {
  return control->reading_order() < 0 ? std::numeric_limits<int>::max() : control->reading_order();
}

}  // namespace

// The layout lists the controls in painting order, which is not the order
// in which the window is read; the reading order puts them where they stand.
std::vector<Control*> Container::InReadingOrder(const Control* even_hidden) const {
  std::vector<Control*> out;
  for (Control* control : controls_)
    if (IsReadable(control) && (control->visible() || control == even_hidden))
      out.push_back(control);
  std::stable_sort(out.begin(), out.end(), [](const Control* a, const Control* b) {
    return ReadingKey(a) < ReadingKey(b);
  });
  return out;
}

std::vector<Control*> Container::AccessibleChildren() const { return InReadingOrder(nullptr); }

int Container::AccessibleIndexOf(const Control* control) const {
  const std::vector<Control*> children = InReadingOrder(control);
  auto it = std::find(children.begin(), children.end(), control);
  return it == children.end() ? -1 : static_cast<int>(it - children.begin());
}

void Container::AnnounceVisibility(Control* child) {
  const int index = AccessibleIndexOf(child);
  if (index >= 0) AnnounceChildVisibility(this, child, index);
}

void Container::ControlVisibilityChanged(GraphicControl* control) {
  AnnounceVisibility(control);
  if (!control->visible()) {
    if (Form* form = OwnerForm()) form->ControlHidden(control);
  }
}

void Container::SetFocusedControl(GraphicControl* control) {
  if (control == focused_) return;
  GraphicControl* old = std::exchange(focused_, control);
  SetFocusObject(this, control);
  const bool has_focus = gtk_widget_has_focus(surface_.get());
  if (old) {
    old->Invalidate();
    if (has_focus) AnnounceFocus(old->Accessible(), false);
  }
  if (control) {
    control->Invalidate();
    if (has_focus) AnnounceFocus(control->Accessible(), true);
  }
  if (Form* form = OwnerForm()) form->FocusedControlChanged();
}

bool Container::HasKeyboardFocusOn(const GraphicControl* control) const {
  return control && control == focused_ && gtk_widget_has_focus(surface_.get());
}

// The focus mark: an unbroken black line just inside the part of the
// control that shows, and a white one inside it. Every colour differs from
// black or from white by at least 4.5 : 1, so one of the two lines stands
// out on any part of the skin, the bright title band as well as the grey
// toolbar (an inverted dotted line all but vanishes on mid-tones).
void Container::PaintFocusRect(cairo_t* cr) {
  const Rect r = Intersection(focused_->bounds(), ClientRect());
  if (r.width < 4 || r.height < 4) return;
  cairo_save(cr);
  cairo_set_line_width(cr, 1);
  SetSource(cr, kFocusMarkOuter);
  cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.width - 1, r.height - 1);
  cairo_stroke(cr);
  SetSource(cr, kFocusMarkInner);
  cairo_rectangle(cr, r.left + 1.5, r.top + 1.5, r.width - 3, r.height - 3);
  cairo_stroke(cr);
  cairo_restore(cr);
}

int Container::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<Container*>(data);
  self->PaintBackground(cr);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  for (Control* control : self->controls_) {
    if (control->IsWindowed() || !control->visible()) continue;
    const Rect& r = control->bounds();
    if (r.right() <= x1 || r.left >= x2 || r.bottom() <= y1 || r.top >= y2) continue;
    try {
      static_cast<GraphicControl*>(control)->Paint(cr);
    } catch (const std::exception& e) {
      // A picture that cannot be decoded leaves its place unpainted; say why once.
      static bool told = false;
      if (!told) g_warning("%s", e.what());
      told = true;
    }
  }
  Form* form = self->OwnerForm();
  if (form && form->focus_cues_shown() && self->focused_ &&
      self->HasKeyboardFocusOn(self->focused_) && self->focused_->visible())
    self->PaintFocusRect(cr);
  return FALSE;
}

int Container::OnButton(GtkWidget*, void* raw, gpointer data) {
  auto* self = static_cast<Container*>(data);
  auto* event = static_cast<GdkEventButton*>(raw);
  const MouseButton button = ButtonOf(event->button);
  const int x = static_cast<int>(event->x);
  const int y = static_cast<int>(event->y);
  ShiftState shift = ShiftFromModifiers(event->state);
  Form* form = self->OwnerForm();
  switch (event->type) {
    case GDK_BUTTON_PRESS:
      if (form) form->hints().ButtonPressed();
      self->router_.ButtonDown(button, shift | ShiftOfButton(button), x, y);
      break;
    case GDK_2BUTTON_PRESS:
      if (button == MouseButton::Left) self->router_.MarkDoubleClick();
      break;
    case GDK_BUTTON_RELEASE:
      self->router_.ButtonUp(button, shift & ~ShiftOfButton(button), x, y);
      break;
    default: break;
  }
  return TRUE;
}

int Container::OnMotion(GtkWidget*, void* raw, gpointer data) {
  auto* self = static_cast<Container*>(data);
  auto* event = static_cast<GdkEventMotion*>(raw);
  self->router_.Move(ShiftFromModifiers(event->state), static_cast<int>(event->x),
                     static_cast<int>(event->y));
  return TRUE;
}

int Container::OnLeave(GtkWidget* widget, void* raw, gpointer data) {
  auto* self = static_cast<Container*>(data);
  auto* event = static_cast<GdkEventCrossing*>(raw);
  if (event->mode != GDK_CROSSING_NORMAL) return FALSE;
  // Into a window above the surface (a pane, a panel): the pointer went over
  // the surface up to there, however fast it moved, so where it left counts
  // as a move, as it would had it gone step by step. Out of the window it
  // crossed nothing.
  const int x = static_cast<int>(event->x);
  const int y = static_cast<int>(event->y);
  if (x >= 0 && y >= 0 && x < gtk_widget_get_allocated_width(widget) &&
      y < gtk_widget_get_allocated_height(widget))
    self->router_.Move(ShiftFromModifiers(event->state), x, y);
  self->router_.Leave();
  if (Form* form = self->OwnerForm()) form->hints().PointerLeft();
  return FALSE;
}

// The pointer coming onto the surface from a pane or from outside: where it
// lands counts as a move, as it would had it come step by step.
int Container::OnEnter(GtkWidget*, void* raw, gpointer data) {
  auto* self = static_cast<Container*>(data);
  auto* event = static_cast<GdkEventCrossing*>(raw);
  if (event->mode != GDK_CROSSING_NORMAL) return FALSE;
  self->router_.Move(ShiftFromModifiers(event->state), static_cast<int>(event->x),
                     static_cast<int>(event->y));
  return FALSE;
}

int Container::OnKeyPress(GtkWidget*, void* raw, gpointer data) {
  auto* self = static_cast<Container*>(data);
  auto* event = static_cast<GdkEventKey*>(raw);
  GraphicControl* control = self->focused_;
  if (!control || !control->visible()) return FALSE;
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: control->Click(); return TRUE;
    default: return FALSE;
  }
}

int Container::OnFocusChange(GtkWidget*, void*, gpointer data) {
  auto* self = static_cast<Container*>(data);
  if (self->focused_) self->focused_->Invalidate();
  return FALSE;
}

void Container::HoverChanged(GraphicControl* control) {
  if (gtk_widget_get_realized(surface_.get())) {
    GdkWindow* window = gtk_widget_get_window(surface_.get());
    support::GRef<GdkCursor> cursor;
    if (control && control->cursor() == Cursor::HandPoint)
      cursor = support::GRef<GdkCursor>::Adopt(
          gdk_cursor_new_from_name(gdk_window_get_display(window), "pointer"));
    gdk_window_set_cursor(window, cursor.get());
  }
  if (Form* form = OwnerForm()) form->hints().PointerOver(control);
}

}  // namespace platform
