#include "support/message_box.h"

#include <gtk/gtk.h>

#include <utility>

#include "support/dialog_window.h"

namespace support {
namespace {

constexpr const char* kEntry = "velmaro-box-entry";
constexpr const char* kCheck = "velmaro-box-check";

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

// A box that is not modal but made as part of its owner (Wayland) gets no
// keys of its own: they reach the owner's surface, and those typed with the
// pointer over the box are handed on to it (as the downloads window does).
struct KeysHandedOn {
  GtkWidget* box;
  GtkWindow* owner;  // weak
  gulong pressed = 0, released = 0;
  bool pointer_inside = false;
};

void HandKeysOn(GtkWidget* box, GtkWindow* owner) {
  auto* keys = new KeysHandedOn{box, owner};
  g_object_add_weak_pointer(G_OBJECT(owner), reinterpret_cast<gpointer*>(&keys->owner));
  auto hand_on = +[](GtkWidget*, GdkEvent* event, gpointer data) {
    auto* keys = static_cast<KeysHandedOn*>(data);
    if (!keys->pointer_inside || !gtk_widget_get_mapped(keys->box)) return gboolean(FALSE);
    gtk_widget_event(keys->box, event);
    return gboolean(TRUE);
  };
  keys->pressed = g_signal_connect(owner, "key-press-event", G_CALLBACK(hand_on), keys);
  keys->released = g_signal_connect(owner, "key-release-event", G_CALLBACK(hand_on), keys);
  gtk_widget_add_events(box, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  auto crossed = +[](GtkWidget*, GdkEventCrossing* crossing, gpointer data) {
    if (crossing->detail != GDK_NOTIFY_INFERIOR)
      static_cast<KeysHandedOn*>(data)->pointer_inside = crossing->type == GDK_ENTER_NOTIFY;
    return gboolean(FALSE);
  };
  g_signal_connect(box, "enter-notify-event", G_CALLBACK(crossed), keys);
  g_signal_connect(box, "leave-notify-event", G_CALLBACK(crossed), keys);
  g_signal_connect(box, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* keys = static_cast<KeysHandedOn*>(data);
                     if (keys->owner) {
                       g_signal_handler_disconnect(keys->owner, keys->pressed);
                       g_signal_handler_disconnect(keys->owner, keys->released);
                       g_object_remove_weak_pointer(G_OBJECT(keys->owner),
                                                    reinterpret_cast<gpointer*>(&keys->owner));
                     }
                     delete keys;
                   }),
                   keys);
}

GtkWidget* NewPageBox(const MessageBox& box, GtkWindow* owner) {
  GtkWidget* dialog = NewProgramBox(box, owner);
  gtk_widget_set_name(dialog, "page-box");
  gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  GtkWidget* below = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(below), 12);
  if (box.entry) {
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), box.entry->c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_start(GTK_BOX(below), entry, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(dialog), kEntry, entry);
  }
  if (box.check) {
    GtkWidget* check = gtk_check_button_new_with_label(box.check->c_str());
    gtk_box_pack_start(GTK_BOX(below), check, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(dialog), kCheck, check);
  }
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), below, FALSE, FALSE,
                     0);
  gtk_widget_show_all(below);
  if (owner && gtk_window_get_window_type(GTK_WINDOW(dialog)) == GTK_WINDOW_POPUP)
    HandKeysOn(dialog, owner);
  return dialog;
}

}  // namespace

GtkWidget* MessageBoxEntry(GtkWidget* box) {
  return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(box), kEntry));
}

GtkWidget* MessageBoxCheck(GtkWidget* box) {
  return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(box), kCheck));
}

GtkWidget* BuildMessageBox(const MessageBox& box) {
  // A box owned by a window that is no longer shown (the main window closed
  // while a download ran) stands on its own, in the middle of the screen.
  GtkWindow* owner =
      box.owner && gtk_widget_get_visible(GTK_WIDGET(box.owner)) ? box.owner : nullptr;
  GtkWidget* dialog = box.look == MessageBoxLook::kProgram ? NewProgramBox(box, owner)
                      : box.look == MessageBoxLook::kPage  ? NewPageBox(box, owner)
                                                           : NewNoticeBox(box, owner);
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
