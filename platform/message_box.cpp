// The program's modal message box.
#include <gtk/gtk.h>

#include "platform/application.h"
#include "platform/form.h"
#include "support/message_box.h"

namespace platform {

namespace {

GtkWindow* ActiveWindow() {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* active = nullptr;
  for (GList* l = windows; l; l = l->next)
    if (gtk_window_is_active(GTK_WINDOW(l->data))) active = GTK_WINDOW(l->data);
  g_list_free(windows);
  return active;
}

}  // namespace

void Application::MessageBox(const std::string& text, const std::string& caption,
                             MessageBoxIcon icon) {
  if (!initialized_) return;
  // A modal loop inside an engine signal lets the engine be re-entered from
  // within itself; errors are shown after the signal instead (ReportError).
  if (InEngineCallback())
    g_error("a message box was asked for inside a browser engine callback: %s", text.c_str());
  GtkWindow* previous = ActiveWindow();
  GtkWidget* box = support::BuildMessageBox({.look = support::MessageBoxLook::kProgram,
                                             .owner = main_form_ ? main_form_->window() : nullptr,
                                             .title = caption,
                                             .text = text,
                                             .error_sign = icon == MessageBoxIcon::Stop});
  modal_.push_back(box);
  ++boxes_shown_;
  support::RunMessageBox(box);
  modal_.pop_back();
  if (previous && !terminated_ && gtk_widget_get_visible(GTK_WIDGET(previous)))
    gtk_window_present(previous);
}

}  // namespace platform
