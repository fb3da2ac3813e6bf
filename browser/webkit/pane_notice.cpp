/*
 * Shows a line of text across the top of a pane and takes it away again after kShownMs or on a
 * click. The constructor builds the box and label once; Show fills and reveals them, and Hide
 * conceals them. timer_ ties these together: it holds the id of the pending GLib timeout, or zero
 * when none is pending.
 */
#include "browser/pane_notice.h"

#include <gtk/gtk.h>

namespace browser {

PaneNotice::PaneNotice() {
  box_ = support::GRef<GtkWidget>::Sink(gtk_event_box_new());
  GtkWidget* box = box_.get();
  gtk_widget_set_name(box, "pane-notice");
  gtk_widget_set_halign(box, GTK_ALIGN_FILL);
  gtk_widget_set_valign(box, GTK_ALIGN_START);
  support::GRef<GtkCssProvider> css = support::GRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(
      css.get(),
      "#pane-notice { background-color: #fff1b8; border-bottom: 1px solid #c9a227; }"
      "#pane-notice label { color: #3a2f00; padding: 6px 10px; }",
      -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(box), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  label_ = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label_), 0.0f);
  // A provider added to one widget's style context does not reach its children, so the label needs
  // it too for its colour and padding.
  gtk_style_context_add_provider(gtk_widget_get_style_context(label_), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_container_add(GTK_CONTAINER(box), label_);
  gtk_widget_show(label_);
  // A click on the line puts it away.
  g_signal_connect_swapped(box, "button-press-event", G_CALLBACK(+[](PaneNotice* self) {
                             self->Hide();
                             // TRUE ends the handling of the click here.
                             return gboolean(TRUE);
                           }),
                           this);
}

PaneNotice::~PaneNotice() {
  // The timeout holds a bare pointer to this object and must not outlive it.
  if (timer_) g_source_remove(timer_);
}

void PaneNotice::Show(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  gtk_widget_show(box_.get());
  // A second text restarts the clock, so it gets its full time.
  if (timer_) g_source_remove(timer_);
  timer_ = g_timeout_add(kShownMs, +[](gpointer data) {
    auto* self = static_cast<PaneNotice*>(data);
    // Zeroed before Hide, which would otherwise remove the very source that is running; the return
    // value ends it.
    self->timer_ = 0;
    self->Hide();
    return gboolean(G_SOURCE_REMOVE);
  }, this);
}

void PaneNotice::Hide() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  gtk_widget_hide(box_.get());
}

bool PaneNotice::shown() const { return gtk_widget_get_visible(box_.get()); }

}  // namespace browser
