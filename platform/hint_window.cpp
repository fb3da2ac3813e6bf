#include "platform/hint_window.h"

#include <gtk/gtk.h>

#include "platform/system_colours.h"
#include "support/gobject_ref.h"

namespace platform {

HintWindow::HintWindow() {
  window_ = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_TOOLTIP);
  gtk_widget_set_name(window_, "hint");
  label_ = gtk_label_new(nullptr);
  gtk_container_add(GTK_CONTAINER(window_), label_);
  gtk_widget_show(label_);
  // The system's tooltip colours: info background, window text.
  const std::string rules = "#hint { background-color: " + CssColour(kInfoBackground) +
                            "; border: 1px solid " + CssColour(kWindowText) +
                            "; padding: 1px 3px; } #hint label { color: " +
                            CssColour(kWindowText) + "; }";
  auto css = support::GRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), rules.c_str(), -1, nullptr);
  for (GtkWidget* widget : {window_, label_})
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                   GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

HintWindow::~HintWindow() { gtk_widget_destroy(window_); }

void HintWindow::Show(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  GdkDisplay* display = gdk_display_get_default();
  int x = 0, y = 0;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
  // Below the pointer, clear of the cursor image, as system tooltips sit.
  gtk_window_move(GTK_WINDOW(window_), x, y + 20);
  gtk_widget_show(window_);
}

void HintWindow::Hide() { gtk_widget_hide(window_); }

MainLoopTimers::~MainLoopTimers() {
  for (auto& [id, fire] : pending_) g_source_remove(id);
}

struct TimerCall {
  MainLoopTimers* timers;
  unsigned id;
};

unsigned MainLoopTimers::Start(int ms, std::function<void()> fire) {
  auto* call = new TimerCall{this, 0};
  unsigned id = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), Fire, call,
                                   [](gpointer p) { delete static_cast<TimerCall*>(p); });
  call->id = id;
  pending_[id] = std::move(fire);
  return id;
}

void MainLoopTimers::Stop(unsigned id) {
  if (pending_.erase(id)) g_source_remove(id);
}

int MainLoopTimers::Fire(void* data) {
  auto* call = static_cast<TimerCall*>(data);
  auto it = call->timers->pending_.find(call->id);
  if (it != call->timers->pending_.end()) {
    auto fire = std::move(it->second);
    call->timers->pending_.erase(it);
    fire();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace platform
