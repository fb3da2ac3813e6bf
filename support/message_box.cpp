#include "support/message_box.h"

#include <gtk/gtk.h>

#include <utility>

#include "support/dialog_window.h"

namespace support {
namespace {

// Long paths and addresses have no spaces to break at: they break anywhere
// rather than let the box grow past the screen.
void WrapLongText(GtkLabel* label) {
  gtk_label_set_line_wrap(label, TRUE);
  gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(label, 60);
}

GtkWidget* NewProgramBox(const MessageBox& box, GtkWindow* owner) {
  GtkWidget* dialog =
      GTK_WIDGET(g_object_new(GTK_TYPE_DIALOG, "type", DialogWindowType(owner), nullptr));
  FrameDialog(dialog);
  gtk_widget_set_name(dialog, "message-box");
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  if (owner) gtk_window_set_transient_for(GTK_WINDOW(dialog), owner);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 12);
  if (box.error_sign) {
    GtkWidget* image = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  }
  GtkWidget* label = gtk_label_new(box.text.c_str());
  WrapLongText(GTK_LABEL(label));
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
  gtk_widget_show_all(row);
  return dialog;
}

GtkWidget* NewNoticeBox(const MessageBox& box, GtkWindow* owner) {
  GtkWidget* dialog = GTK_WIDGET(
      g_object_new(GTK_TYPE_MESSAGE_DIALOG, "type", DialogWindowType(owner), "transient-for", owner,
                   "modal", TRUE, "destroy-with-parent", TRUE, "message-type", GTK_MESSAGE_ERROR,
                   "buttons", GTK_BUTTONS_NONE, "text", box.text.c_str(), nullptr));
  FrameDialog(dialog);
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* l = children; l; l = l->next) {
    if (!GTK_IS_LABEL(l->data)) continue;
    WrapLongText(GTK_LABEL(l->data));
    // An address or path in a box is there to be copied (the dialog gives
    // the button the keyboard first, with nothing selected).
    gtk_label_set_selectable(GTK_LABEL(l->data), TRUE);
  }
  g_list_free(children);
  return dialog;
}

}  // namespace

GtkWidget* BuildMessageBox(const MessageBox& box) {
  // A box owned by a window that is no longer shown (the main window closed
  // while a download ran) stands on its own, in the middle of the screen.
  GtkWindow* owner =
      box.owner && gtk_widget_get_visible(GTK_WIDGET(box.owner)) ? box.owner : nullptr;
  GtkWidget* dialog =
      box.look == MessageBoxLook::kProgram ? NewProgramBox(box, owner) : NewNoticeBox(box, owner);
  if (box.title) gtk_window_set_title(GTK_WINDOW(dialog), box.title->c_str());
  if (!owner) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // One button, the default; Esc and the window's close button answer as it
  // does. Its word is the program's own: the toolkit's OK follows the
  // desktop's language.
  if (box.buttons.empty()) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "确定", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return dialog;
  }
  for (const auto& [label, response] : box.buttons)
    gtk_dialog_add_button(GTK_DIALOG(dialog), label.c_str(), response);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), box.buttons.front().second);
  return dialog;
}

void RunMessageBox(GtkWidget* box) {
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

void ShowMessageBox(GtkWidget* box, std::function<void()> closed) {
  g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  if (closed) {
    g_signal_connect_data(
        box, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
          auto* call = static_cast<std::function<void()>*>(data);
          if (*call) std::exchange(*call, nullptr)();
        }),
        new std::function<void()>(std::move(closed)),
        +[](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        GConnectFlags(0));
  }
  gtk_widget_show(box);
}

}  // namespace support
