/*
 * Shows the zoom level as a percentage in a rounded label and takes it away again after kShownMs.
 * One GLib timeout does the hiding; its id stays in timer_, where zero means that none is pending,
 * so Show, Hide and the destructor know whether there is a source to remove.
 */
#include "browser/zoom_indicator.h"

#include <gtk/gtk.h>

#include <cmath>
#include <string>
#include <utility>

namespace browser {

ZoomIndicator::ZoomIndicator() {
  box_ = support::GRef<GtkWidget>::Sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
  GtkWidget* box = box_.get();
  gtk_widget_set_name(box, "zoom-indicator");
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  auto css = support::GRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(
      css.get(),
      "#zoom-indicator { background-color: rgba(32, 32, 32, 0.82); border-radius: 8px;"
      " padding: 10px 22px; }"
      "#zoom-indicator label { color: #ffffff; font-size: 22px; font-weight: bold; }",
      -1, nullptr);
  label_ = gtk_label_new("");
  for (GtkWidget* w : {box, label_})
    gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_box_pack_start(GTK_BOX(box), label_, FALSE, FALSE, 0);
  gtk_widget_show_all(box);
  // Set only after the call above has made the label visible; from here on a show-all on an
  // enclosing window passes the box by.
  gtk_widget_set_no_show_all(box, TRUE);
  gtk_widget_hide(box);
}

ZoomIndicator::~ZoomIndicator() {
  if (timer_) g_source_remove(timer_);
  gtk_widget_destroy(box_.get());
}

void ZoomIndicator::Show(double level) {
  // Rounded before the comparison: 1.1 gives 110, while 0.999 gives 100 and so hides the box.
  const long percent = std::lround(level * 100);
  if (percent == 100) return Hide();
  const std::string text = std::to_string(percent) + "%";
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  gtk_widget_show(box_.get());
  // Each change shows it afresh for the whole time.
  if (timer_) g_source_remove(timer_);
  timer_ = g_timeout_add(kShownMs, +[](gpointer self) {
    auto* indicator = static_cast<ZoomIndicator*>(self);
    // Returning G_SOURCE_REMOVE ends this source, so Hide must not find its id and remove it as
    // well.
    indicator->timer_ = 0;
    indicator->Hide();
    return gboolean(G_SOURCE_REMOVE);
  }, this);
}

void ZoomIndicator::Hide() {
  if (timer_) g_source_remove(std::exchange(timer_, 0u));
  gtk_widget_hide(box_.get());
}

}  // namespace browser
