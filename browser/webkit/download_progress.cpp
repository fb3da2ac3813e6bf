/*
 * Shows one download in a small window with the file's name and a progress bar. The constructor
 * builds and shows the window, Update moves the bar, and the destructor closes it.
 */
#include "browser/download_progress.h"

#include <gtk/gtk.h>

namespace browser {

DownloadProgress::DownloadProgress(GtkWindow* parent, const std::string& file_name) {
  window_ = support::GRef<GtkWidget>::Share(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* window = GTK_WINDOW(window_.get());
  // The application name is null when neither it nor the program name was set.
  const gchar* title = g_get_application_name();
  gtk_window_set_title(window, title ? title : "");
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_resizable(window, FALSE);
  if (parent) {
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  }
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  GtkWidget* label = gtk_label_new(("正在下载：" + file_name).c_str());
  // Cutting in the middle keeps both the start of a long name and its extension visible.
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
  bar_ = gtk_progress_bar_new();
  gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(bar_), TRUE);
  gtk_widget_set_size_request(bar_, 320, -1);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), bar_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_widget_show_all(window_.get());
}

DownloadProgress::~DownloadProgress() {
  // The window may already be gone with its parent; destroying twice is safe
  // while we hold our reference.
  gtk_widget_destroy(window_.get());
}

// A negative fraction means the total size is unknown. Otherwise 0.426 gives int(42.6 + 0.5),
// shown as 43% with the received size beside it.
void DownloadProgress::Update(double fraction, unsigned long long received_bytes) {
  GtkProgressBar* bar = GTK_PROGRESS_BAR(bar_);
  gchar* size = g_format_size(received_bytes);
  if (fraction >= 0) {
    gtk_progress_bar_set_fraction(bar, fraction > 1 ? 1 : fraction);
    gchar* text = g_strdup_printf("%d%%（%s）", int(fraction * 100 + 0.5), size);
    gtk_progress_bar_set_text(bar, text);
    g_free(text);
  } else {
    // Each call moves the block one step, so it travels only while updates arrive.
    gtk_progress_bar_pulse(bar);
    gtk_progress_bar_set_text(bar, size);
  }
  g_free(size);
}

}  // namespace browser
