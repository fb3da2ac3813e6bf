#include "platform/form.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <utility>

#include "platform/announcer.h"
#include "platform/graphic_control.h"
#include "platform/hint_window.h"
#include "platform/system_colours.h"
#include "platform/web_browser.h"
#include "support/gobject_ref.h"

namespace platform {

namespace {

void RestackTree(Container* container) {
  container->Restack();
  for (Control* control : container->controls())
    if (auto* child = dynamic_cast<Container*>(control)) RestackTree(child);
}

}  // namespace

Form::Form(std::string name) : Container(std::move(name)) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_resizable(window_, FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(window_), kBorder);
  // The border shows the window colour (SetColour).
  auto css = support::GRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                 GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  border_css_ = css.get();
  SetColour(kButtonFace);
  gtk_container_add(GTK_CONTAINER(window_), handle());
  gtk_widget_show(handle());
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  // After the window's own handling: the focused widget and its parents
  // (a pane, and the page in it) have had the key.
  g_signal_connect_after(window_, "key-press-event", G_CALLBACK(OnFrameKey), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(window_, "set-focus", G_CALLBACK(OnSetFocus), this);
  g_signal_connect(handle(), "focus", G_CALLBACK(OnFocus), this);

  hint_window_ = std::make_unique<HintWindow>(window_);
  hint_timers_ = std::make_unique<MainLoopTimers>();
  hints_ = std::make_unique<HintController>(*hint_timers_, *hint_window_);
  announcer_ = std::make_unique<Announcer>(GTK_WIDGET(window_));
}

Form::~Form() {
  hints_.reset();
  announcer_.reset();
  if (refocus_idle_) g_source_remove(refocus_idle_);
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(handle(), this);
  active_control_ = nullptr;
  gtk_widget_hide(GTK_WIDGET(window_));
  // Components go in reverse order, children before their panels.
  while (!components_.empty()) components_.pop_back();
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void Form::SetColour(const Colour& colour) {
  Container::SetColour(colour);
  const std::string css = "window { background-color: " + CssColour(colour) + "; }";
  gtk_css_provider_load_from_data(border_css_, css.c_str(), -1, nullptr);
}

void Form::Adopt(std::unique_ptr<Component> component) {
  components_.push_back(std::move(component));
}

Component* Form::FindComponent(std::string_view name) const {
  for (const auto& component : components_)
    if (component->name() == name) return component.get();
  return nullptr;
}

void Form::ThrowMissing(std::string_view name) {
  throw std::runtime_error("the window has no component '" + std::string(name) +
                           "' of the expected kind");
}

void Form::SetCaption(const std::string& caption) {
  gtk_window_set_title(window_, caption.c_str());
}

void Form::SetClientSize(int width, int height) { SetBounds({0, 0, width, height}); }

void Form::Show() {
  if (shown_) {
    gtk_window_present(window_);
    return;
  }
  shown_ = true;
  // Native windows for the visible controls come first, in layout order.
  gtk_widget_realize(GTK_WIDGET(window_));
  if (OnShow) OnShow(this);
  if (closed_) return;  // the show handler closed the window

  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) {
    GdkRectangle screen;
    gdk_monitor_get_geometry(monitor, &screen);
    const Point at = CentreOnScreen(screen.width, screen.height, bounds().width + 2 * kBorder,
                                    bounds().height + 2 * kBorder);
    gtk_window_move(window_, screen.x + at.x, screen.y + at.y);
  }
  // The toolkit would give the focus to the first stop; it stays unset until
  // the user moves it, so that the first Tab reaches the first stop.
  showing_now_ = true;
  gtk_widget_show(GTK_WIDGET(window_));
  showing_now_ = false;
  RestackTree(this);
  gtk_window_present(window_);
}

void Form::BringToFront(const std::string& startup_id) {
  if (!shown_ || closed_) return;
  // The id ends the other start's busy cursor and carries the time of the
  // user's action, which the window manager weighs against focus stealing.
  if (!startup_id.empty()) gtk_window_set_startup_id(window_, startup_id.c_str());
  guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  // Without a time of its own the request counts as an old one, and window
  // managers that guard the focus refuse it; the user has just started the
  // program, so now is the time of the action.
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  if (native && GDK_IS_X11_WINDOW(native)) time = gdk_x11_get_server_time(native);
#endif
  gtk_window_present_with_time(window_, time);
}

void Form::Close() {
  if (closed_) return;
  closed_ = true;
  hints_->PointerLeft();
  gtk_widget_hide(GTK_WIDGET(window_));
  if (on_closed) on_closed();
}

int Form::OnFrameKey(GtkWidget*, void* event, void* self) {
  auto* form = static_cast<Form*>(self);
  if (!form->frame_pane_) return FALSE;
  return form->frame_pane_->TakeKey(browser::KeyStrokeOf(static_cast<const GdkEventKey*>(event)));
}

int Form::OnDelete(GtkWidget*, void*, gpointer self) {
  static_cast<Form*>(self)->Close();
  return TRUE;  // the form is destroyed by its owner, not by the toolkit
}

void Form::BeginSystemMove() {
  GdkEvent* event = gtk_get_current_event();
  if (!event) return;
  if (event->type == GDK_BUTTON_PRESS) {
    gtk_window_begin_move_drag(window_, static_cast<int>(event->button.button),
                               static_cast<int>(event->button.x_root),
                               static_cast<int>(event->button.y_root), event->button.time);
  }
  gdk_event_free(event);
}

void Form::Minimize() { gtk_window_iconify(window_); }

void Form::Announce(const std::string& text) { announcer_->Say(text); }

const std::string& Form::announced() const { return announcer_->said(); }

// ---- Keyboard focus ----

FocusStop Form::StopOf(GtkWidget* widget) const {
  if (!widget) return {};
  for (const FocusStop& stop : FocusOrder(const_cast<Form&>(*this))) {
    if (stop.control) {
      if (widget == stop.owner->surface() && stop.owner->focused_control() == stop.control)
        return stop;
    } else if (widget == stop.window->handle() ||
               gtk_widget_is_ancestor(widget, stop.window->handle())) {
      return stop;
    }
  }
  return {};
}

FocusStop Form::CurrentStop() const {
  if (FocusStop now = StopOf(gtk_window_get_focus(window_))) return now;
  return last_stop_;
}

bool Form::Enter(const FocusStop& stop, bool forward) {
  if (!CanTakeFocus(stop)) return false;
  if (stop.control) {
    stop.owner->SetFocusedControl(stop.control);
    gtk_widget_grab_focus(stop.owner->surface());
    if (!gtk_widget_has_focus(stop.owner->surface())) return false;
  } else {
    // The window moves the focus inside itself (a page to its first or last
    // link).
    if (!gtk_widget_child_focus(stop.window->handle(),
                                forward ? GTK_DIR_TAB_FORWARD : GTK_DIR_TAB_BACKWARD))
      return false;
  }
  last_stop_ = stop;
  return true;
}

void Form::FocusFrom(const FocusStop& from, bool forward) {
  const std::vector<FocusStop> order = FocusOrder(*this);
  const int n = static_cast<int>(order.size());
  if (n == 0) return;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (order[i] == from) at = i;
  // From nowhere, forward starts at the first stop and backward at the last.
  if (at < 0) at = forward ? n - 1 : 0;
  for (int step = 1; step <= n; ++step) {
    const int i = ((at + (forward ? step : -step)) % n + n) % n;
    if (Enter(order[i], forward)) return;
  }
}

void Form::MoveFocus(bool forward) {
  const FocusStop from = CurrentStop();
  // A window with more than one place for the focus (a pane with its find
  // bar) moves it among them first, as the toolkit does; at its end the
  // focus goes on to the next stop.
  GtkWidget* focus = gtk_window_get_focus(window_);
  if (from.window && focus && gtk_widget_is_ancestor(focus, from.window->handle()) &&
      gtk_widget_child_focus(from.window->handle(),
                             forward ? GTK_DIR_TAB_FORWARD : GTK_DIR_TAB_BACKWARD))
    return;
  FocusFrom(from, forward);
}

bool Form::FocusControl(GraphicControl* control) {
  for (const FocusStop& stop : FocusOrder(*this))
    if (stop.control == control) return Enter(stop, true);
  return false;
}

void Form::ControlHidden(const Control* control) {
  // Only the frame's own buttons: a page that the mouse user left loses its
  // focus as the toolkit decides.
  if (!last_stop_.control || !IsWithin(last_stop_.control, control)) return;
  GtkWidget* focus = gtk_window_get_focus(window_);
  if (focus && focus != last_stop_.owner->surface()) return;
  // The handler that hid it may show its replacement next; go on once it has.
  if (!refocus_idle_) refocus_idle_ = g_idle_add(Refocus, this);
}

int Form::Refocus(gpointer data) {
  auto* self = static_cast<Form*>(data);
  self->refocus_idle_ = 0;
  const FocusStop stop = self->last_stop_;
  GtkWidget* focus = gtk_window_get_focus(self->window_);
  const bool lost =
      !focus || (stop.control && focus == stop.owner->surface() && !CanTakeFocus(stop));
  if (stop && lost) self->FocusFrom(stop, true);
  return G_SOURCE_REMOVE;
}

// The toolkit asks the form's client area to move the focus: Tab and
// Shift+Tab go through the form's own order, wrapping at the ends; other
// directions never move it between the frame's parts.
int Form::OnFocus(GtkWidget*, int direction, gpointer data) {
  auto* self = static_cast<Form*>(data);
  if (self->showing_now_) return TRUE;
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return TRUE;
  // One move per key press. A page that hands the focus back at its last
  // link does not take the key, so the key comes here a second time.
  guint32 key_time = self->last_key_time_;
  if (GdkEvent* event = gtk_get_current_event()) {
    if (event->type == GDK_KEY_PRESS) key_time = event->key.time;
    gdk_event_free(event);
  }
  if (key_time != 0 && key_time == self->moved_for_key_) return TRUE;
  self->moved_for_key_ = key_time;
  self->MoveFocus(direction == GTK_DIR_TAB_FORWARD);
  return TRUE;
}

int Form::OnKeyPress(GtkWidget*, void* event, gpointer data) {
  auto* self = static_cast<Form*>(data);
  self->last_key_time_ = static_cast<GdkEventKey*>(event)->time;
  if (!self->focus_cues_) {
    self->focus_cues_ = true;
    for (const FocusStop& stop : FocusOrder(*self))
      if (stop.control && stop.owner->HasKeyboardFocusOn(stop.control)) stop.control->Invalidate();
  }
  return FALSE;
}

// Wherever the focus goes (a click into a page included), Tab goes on from there.
void Form::OnSetFocus(GtkWidget*, GtkWidget* widget, gpointer data) {
  auto* self = static_cast<Form*>(data);
  if (FocusStop stop = self->StopOf(widget)) self->last_stop_ = stop;
  self->TrackFocus(widget);
}

void Form::FocusedControlChanged() { TrackFocus(gtk_window_get_focus(window_)); }

void Form::TrackFocus(GtkWidget* focus) {
  GraphicControl* now = StopOf(focus).control;
  if (now == active_control_) return;
  GraphicControl* old = std::exchange(active_control_, now);
  const LabelChanges one_change;
  if (old && old->OnExit) old->OnExit(old);
  if (now && now == active_control_ && now->OnEnter) now->OnEnter(now);
}

}  // namespace platform
