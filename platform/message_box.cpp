// The program's modal message box.
#include <gtk/gtk.h>

#include "platform/application.h"
#include "platform/form.h"
#include "support/dialog_window.h"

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
  GtkWindow* owner = main_form_ ? main_form_->window() : nullptr;
  GtkWidget* box = GTK_WIDGET(g_object_new(GTK_TYPE_DIALOG, "type", support::DialogWindowType(owner), nullptr));
  support::FrameDialog(box);
  gtk_widget_set_name(box, "message-box");
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  gtk_window_set_modal(GTK_WINDOW(box), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(box), TRUE);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER_ON_PARENT);
  if (owner && gtk_widget_get_visible(GTK_WIDGET(owner)))
    gtk_window_set_transient_for(GTK_WINDOW(box), owner);
  else
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 12);
  if (icon == MessageBoxIcon::Stop) {
    GtkWidget* image = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  }
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);  // long words too
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(box))), row, TRUE, TRUE, 0);
  gtk_widget_show_all(row);

  // One button, the default; Esc and the window's close button answer as it
  // does. Its word is the program's own, whatever the desktop's language.
  gtk_dialog_add_button(GTK_DIALOG(box), "确定", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);

  modal_.push_back(box);
  ++boxes_shown_;
  gtk_dialog_run(GTK_DIALOG(box));
  modal_.pop_back();
  gtk_widget_destroy(box);
  if (previous && !terminated_ && gtk_widget_get_visible(GTK_WIDGET(previous)))
    gtk_window_present(previous);
}

}  // namespace platform
