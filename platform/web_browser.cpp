#include "platform/web_browser.h"

#include <gtk/gtk.h>

namespace platform {

WebBrowser::WebBrowser(std::string name, std::unique_ptr<browser::Pane> pane)
    : WinControl(std::move(name), pane->Host()), pane_(std::move(pane)) {
  pane_->OnBeforeNavigate2 = [this](browser::BeforeNavigateArgs& args) {
    if (OnBeforeNavigate2) OnBeforeNavigate2(this, args);
  };
  pane_->OnDownloadBegin = [this] {
    if (OnDownloadBegin) OnDownloadBegin(this);
  };
  pane_->OnDownloadComplete = [this] {
    if (OnDownloadComplete) OnDownloadComplete(this);
  };
  pane_->OnNavigateError = [this] {
    if (OnNavigateError) OnNavigateError(this);
  };
  pane_->OnNewWindow2 = [this](browser::NewWindowArgs& args) {
    // No handler, or one that hands nothing back: the engine's default applies.
    if (OnNewWindow2) OnNewWindow2(this, args);
  };
}

WebBrowser::~WebBrowser() {
  pane_->OnBeforeNavigate2 = nullptr;
  pane_->OnDownloadBegin = nullptr;
  pane_->OnDownloadComplete = nullptr;
  pane_->OnNewWindow2 = nullptr;
  pane_->OnNavigateError = nullptr;
  if (GtkWidget* parent = gtk_widget_get_parent(Handle()))
    gtk_container_remove(GTK_CONTAINER(parent), Handle());
  pane_.reset();
}

}  // namespace platform
