#include "platform/application.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>

#include "platform/form.h"
#include "platform/mouse_buttons.h"
#include "support/gobject_ref.h"

namespace platform {

Application* Application::instance_ = nullptr;

Application::Application() { instance_ = this; }

Application::~Application() {
  if (deferred_source_) g_source_remove(deferred_source_);
  // Back to the toolkit's own dispatch.
  if (initialized_)
    gdk_event_handler_set(
        +[](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
  if (instance_ == this) instance_ = nullptr;
}

bool Application::Initialize(std::string& error) {
  if (initialized_) return true;
  g_set_prgname(kProgramName);
  // On Wayland a client cannot place its own window; the X11 backend keeps
  // the centring and works under XWayland.
  gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    error = std::string("cannot open the display") + (display ? std::string(" ") + display : "");
    return false;
  }
  // Classic scroll bars: overlay scrolling costs seconds of CPU after each load.
  g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  gdk_event_handler_set(&Application::DispatchEvent, this, nullptr);
  initialized_ = true;
  return true;
}

void Application::SetTitle(const std::string& title) {
  title_ = title;
  g_set_application_name(title.c_str());
  if (main_form_) main_form_->SetCaption(title);
}

void Application::SetIcon(const Bytes& png) {
  // The stream reads the bytes in place; `png` outlives it.
  auto stream = support::GRef<GInputStream>::Adopt(
      g_memory_input_stream_new_from_data(png.data(), static_cast<gssize>(png.size()), nullptr));
  support::GErrorPtr error;
  auto icon = support::GRef<GdkPixbuf>::Adopt(
      gdk_pixbuf_new_from_stream(stream.get(), nullptr, error.out()));
  if (!icon)
    throw std::runtime_error(std::string("the program's icon cannot be read: ") + error.message());
  // One size is enough on every screen: the 512-pixel drawing would not fit
  // in the window's icon property on X11 (GDK drops icons past 262144 words
  // without a word), and desktops take large icons from the icon theme.
  gtk_window_set_default_icon(icon.get());
}

void Application::Announce(const std::string& text) {
  if (main_form_ && !main_form_->closed()) main_form_->Announce(text);
}

void Application::SetMainForm(Form* form) {
  if (main_form_) return;
  main_form_ = form;
  // The taskbar entry carries the application's title, not the form's own caption.
  form->SetCaption(title_);
  form->on_closed = [this] { Terminate(); };
}

void Application::Run() {
  if (!main_form_ || terminated_) return;
  Invoke([this] { main_form_->Show(); });
  if (terminated_) return;
  running_ = true;
  gtk_main();
  running_ = false;
}

void Application::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  // Close any open boxes so that their loops return, innermost first.
  for (auto it = modal_.rbegin(); it != modal_.rend(); ++it)
    gtk_dialog_response(GTK_DIALOG(*it), GTK_RESPONSE_NONE);
  if (running_) gtk_main_quit();
}

void Application::Minimize() {
  if (main_form_) main_form_->Minimize();
}

void Application::ReportError(const std::string& message) {
  if (!InEngineCallback()) {
    ShowException(message);
    return;
  }
  deferred_errors_.push_back(message);
  if (deferred_source_) return;
  // High priority: the box comes up as soon as the engine's signal has
  // returned, before the next input is dispatched.
  deferred_source_ = g_idle_add_full(
      G_PRIORITY_HIGH,
      +[](gpointer data) {
        auto* app = static_cast<Application*>(data);
        app->deferred_source_ = 0;
        // The boxes show one after another; errors that come meanwhile are
        // queued behind them.
        while (!app->deferred_errors_.empty() && !app->terminated_) {
          std::string next = std::move(app->deferred_errors_.front());
          app->deferred_errors_.erase(app->deferred_errors_.begin());
          app->ShowException(next);
        }
        return gboolean(G_SOURCE_REMOVE);
      },
      this, nullptr);
}

bool Application::BringToFront(const std::string& startup_id) {
  if (terminated_ || (main_form_ && main_form_->closed())) return false;
  if (main_form_) main_form_->BringToFront(startup_id);
  // A box open over the window keeps the input; it belongs on top.
  if (!modal_.empty()) gtk_window_present(GTK_WINDOW(modal_.back()));
  return true;
}

void Application::ShowException(const std::string& message) {
  MessageBox(message, title_, MessageBoxIcon::Stop);
}

Application::EngineCallback::EngineCallback() {
  if (instance_) ++instance_->engine_callbacks_;
}

Application::EngineCallback::~EngineCallback() {
  if (instance_) --instance_->engine_callbacks_;
}

void Application::ShowFatalError(const std::string& message) {
  if (!initialized_) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
    return;
  }
  MessageBox(message, "Application Error", MessageBoxIcon::Stop);
}

void Application::AddMessageListener(ApplicationEvents* listener) {
  listeners_.push_back(listener);
}

void Application::RemoveMessageListener(ApplicationEvents* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

Message MessageFromEvent(const GdkEvent* event) {
  Message msg;
  msg.target = gtk_get_event_widget(const_cast<GdkEvent*>(event));
  switch (event->type) {
    case GDK_BUTTON_PRESS:
      msg.kind = Message::Kind::ButtonDown;
      msg.button = ButtonOf(event->button.button);
      break;
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
      msg.kind = Message::Kind::ButtonDoubleDown;
      msg.button = ButtonOf(event->button.button);
      break;
    case GDK_BUTTON_RELEASE:
      msg.kind = Message::Kind::ButtonUp;
      msg.button = ButtonOf(event->button.button);
      break;
    case GDK_MOTION_NOTIFY: msg.kind = Message::Kind::MouseMove; break;
    case GDK_SCROLL: msg.kind = Message::Kind::Wheel; break;
    case GDK_KEY_PRESS: {
      const GdkEventKey& key = event->key;
      const GdkModifierType mods = static_cast<GdkModifierType>(
          key.state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK));
      const bool menu_key = (key.keyval == GDK_KEY_Menu && mods == 0) ||
                            (key.keyval == GDK_KEY_F10 && mods == GDK_SHIFT_MASK);
      msg.kind = menu_key ? Message::Kind::ContextMenuKey : Message::Kind::KeyDown;
      break;
    }
    case GDK_KEY_RELEASE: msg.kind = Message::Kind::KeyUp; break;
    default: break;
  }
  // A key goes to the widget with the focus in the window it came to.
  if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) {
    GtkWidget* toplevel = msg.target ? gtk_widget_get_toplevel(msg.target) : nullptr;
    if (toplevel && GTK_IS_WINDOW(toplevel))
      if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel))) msg.target = focus;
  }
  return msg;
}

bool IsChild(WindowHandle parent, WindowHandle child) {
  return parent && child && child != parent && gtk_widget_is_ancestor(child, parent);
}

// While a box is open the program's other windows are disabled: input meant
// for them never reaches a handler or a widget.
bool Application::InputDisabled(GdkEvent* event) const {
  if (modal_.empty()) return false;
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END: break;
    default: return false;
  }
  // A box made as part of its owner (on Wayland) gets its keys through the
  // owner's surface; the toolkit's modal grab hands them on to the box.
  if ((event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) &&
      gtk_window_get_window_type(GTK_WINDOW(modal_.back())) == GTK_WINDOW_POPUP)
    return false;
  GtkWidget* widget = gtk_get_event_widget(event);
  if (!widget) return false;
  return gtk_widget_get_toplevel(widget) != modal_.back();
}

void Application::DispatchEvent(GdkEvent* event, void* self) {
  static_cast<Application*>(self)->Dispatch(event);
}

void Application::Dispatch(GdkEvent* event) {
  // A request to close the main window (its own close button, the taskbar,
  // the window manager) ends the program even while a box is open; the
  // toolkit itself would drop it for a window that a modal box shadows.
  if (event->type == GDK_DELETE && main_form_ &&
      gtk_get_event_widget(event) == GTK_WIDGET(main_form_->window())) {
    main_form_->Close();
    return;
  }
  if (InputDisabled(event)) return;
  bool handled = false;
  if (!listeners_.empty() && event->type != GDK_EXPOSE && event->type != GDK_DAMAGE) {
    const Message msg = MessageFromEvent(event);
    // A copy: a handler may run a nested loop in which listeners change.
    const auto listeners = listeners_;
    for (ApplicationEvents* listener : listeners) {
      if (!listener->OnMessage) continue;
      Invoke([&] { listener->OnMessage(msg, handled); });
      if (handled) break;
    }
  }
  if (!handled) gtk_main_do_event(event);
}

ApplicationEvents::ApplicationEvents(std::string name) : Component(std::move(name)) {
  if (Application* app = Application::Instance()) app->AddMessageListener(this);
}

ApplicationEvents::~ApplicationEvents() {
  if (Application* app = Application::Instance()) app->RemoveMessageListener(this);
}

}  // namespace platform
