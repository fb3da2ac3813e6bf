#include "platform/form.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/hint_window.h"
#include "platform/system_colours.h"
#include "platform/web_browser.h"
#include "support/gobject_ref.h"

namespace platform {

namespace {

void RestackTree(Container* container) {
  container->Restack();
  for (Control* control : container->Controls())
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
  gtk_container_add(GTK_CONTAINER(window_), Handle());
  gtk_widget_show(Handle());
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  // After the window's own handling: the focused widget and its parents
  // (a pane, and the page in it) have had the key.
  g_signal_connect_after(window_, "key-press-event", G_CALLBACK(OnFrameKey), this);

  hint_window_ = std::make_unique<HintWindow>();
  hint_timers_ = std::make_unique<MainLoopTimers>();
  hints_ = std::make_unique<HintController>(*hint_timers_, *hint_window_);
}

Form::~Form() {
  hints_.reset();
  g_signal_handlers_disconnect_by_data(window_, this);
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
    if (component->Name() == name) return component.get();
  return nullptr;
}

void Form::ThrowMissing(std::string_view name) {
  throw std::runtime_error("the window has no component '" + std::string(name) +
                           "' of the expected kind");
}

void Form::SetCaption(const std::string& caption) { gtk_window_set_title(window_, caption.c_str()); }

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
    const Point at = CentreOnScreen(screen.width, screen.height, Bounds().width + 2 * kBorder,
                                    Bounds().height + 2 * kBorder);
    gtk_window_move(window_, screen.x + at.x, screen.y + at.y);
  }
  gtk_widget_show(GTK_WIDGET(window_));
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
  return form->frame_pane_->pane().TakeKey(browser::KeyStrokeOf(static_cast<const GdkEventKey*>(event)));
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

}  // namespace platform
