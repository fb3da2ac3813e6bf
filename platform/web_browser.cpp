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
  pane_->OnBeforeNavigate = [this](browser::BeforeNavigateArgs& args) {
    FromEngine([&] {
      if (OnBeforeNavigate2) OnBeforeNavigate2(this, args);
    });
  };
  pane_->OnLoadBegin = [this] {
    FromEngine([&] {
      if (OnDownloadBegin) OnDownloadBegin(this);
    });
  };
  pane_->OnLoadComplete = [this] {
    FromEngine([&] {
      if (OnDownloadComplete) OnDownloadComplete(this);
    });
  };
  pane_->OnLoadError = [this] {
    FromEngine([&] {
      if (OnNavigateError) OnNavigateError(this);
    });
  };
  pane_->OnNewWindow = [this](browser::NewWindowArgs& args) {
    // No handler, or one that hands nothing back: the engine's default applies.
    FromEngine([&] {
      if (OnNewWindow2) OnNewWindow2(this, args);
    });
  };
  pane_->OnStatusNote = [this](const std::string& note) {
    FromEngine([&] {
      if (OnStatusNote) OnStatusNote(this, note);
    });
  };
}

WebBrowser::~WebBrowser() {
  pane_->OnBeforeNavigate = nullptr;
  pane_->OnLoadBegin = nullptr;
  pane_->OnLoadComplete = nullptr;
  pane_->OnNewWindow = nullptr;
  pane_->OnLoadError = nullptr;
  pane_->OnStatusNote = nullptr;
  if (GtkWidget* parent = gtk_widget_get_parent(Handle()))
    gtk_container_remove(GTK_CONTAINER(parent), Handle());
  pane_.reset();
}

}  // namespace platform
