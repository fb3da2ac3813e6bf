#include "browser/overlays/overlay_line.h"

#include <gtk/gtk.h>

#include <utility>

namespace browser {

OverlayLine::OverlayLine(GtkWidget* box, const char* name, const char* css, ShownFor shown_for)
    : box_(support::GRef<GtkWidget>::Sink(box)), label_(gtk_label_new("")), shown_for_(shown_for) {
  gtk_widget_set_name(box, name);
  auto provider = support::GRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  // A provider styles only the widget it is given to: the label's rules
  // ("#name label") need it on the label too.
  for (GtkWidget* w : {box, label_})
    gtk_style_context_add_provider(gtk_widget_get_style_context(w),
                                   GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_container_add(GTK_CONTAINER(box), label_);
  gtk_widget_show(label_);
  // Shown by Show only, not with the window around it.
  gtk_widget_set_no_show_all(box, TRUE);
}

OverlayLine::~OverlayLine() {
  if (timer_) g_source_remove(timer_);
  gtk_widget_destroy(box_.get());
}

void OverlayLine::Show(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  gtk_widget_show(box_.get());
  if (timer_) g_source_remove(timer_);
  const GSourceFunc hide = +[](gpointer data) {
    auto* line = static_cast<OverlayLine*>(data);
    line->timer_ = 0;  // this source ends with the return below
    line->Hide();
    return gboolean(G_SOURCE_REMOVE);
  };
  timer_ = shown_for_.seconds ? g_timeout_add_seconds(shown_for_.seconds, hide, this)
                              : g_timeout_add(shown_for_.ms, hide, this);
}

void OverlayLine::Hide() {
  if (timer_) g_source_remove(std::exchange(timer_, 0u));
  gtk_widget_hide(box_.get());
}

std::string OverlayLine::Text() const {
  return gtk_widget_get_visible(box_.get()) ? gtk_label_get_text(GTK_LABEL(label_)) : "";
}

}  // namespace browser
