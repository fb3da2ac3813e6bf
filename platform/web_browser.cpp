#include "platform/web_browser.h"

#include <gtk/gtk.h>

#include "platform/application.h"

namespace platform {

namespace {

// Every pane event comes from inside the engine (one of its signals or
// callbacks). The handlers bound to it run under the application's guard
// (the layout binds them so), which shows an error box only once the
// engine has returned; this marks the time spent inside.
template <typename F>
void FromEngine(F&& handler) {
  Application::EngineCallback inside;
  handler();
}

}  // namespace

WebBrowser::WebBrowser(std::string name, std::unique_ptr<browser::Pane> pane)
    : WinControl(std::move(name), pane->Host()), pane_(std::move(pane)) {
  // Each pane event is passed on with this control as the sender.
#define PLATFORM_PASS_ON(pane_member, name, ...) \
  pane_->pane_member = [this](auto&... args) {   \
    FromEngine([&] {                             \
      if (name) name(this, args...);             \
    });                                          \
  };
  BROWSER_PANE_EVENTS(PLATFORM_PASS_ON)
#undef PLATFORM_PASS_ON
}

WebBrowser::~WebBrowser() {
#define PLATFORM_LET_GO(pane_member, name, ...) pane_->pane_member = nullptr;
  BROWSER_PANE_EVENTS(PLATFORM_LET_GO)
#undef PLATFORM_LET_GO
  if (GtkWidget* parent = gtk_widget_get_parent(handle()))
    gtk_container_remove(GTK_CONTAINER(parent), handle());
  pane_.reset();
}

}  // namespace platform
