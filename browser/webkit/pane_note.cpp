#include "browser/pane_note.h"

#include <gtk/gtk.h>

namespace browser {
namespace {

// Long enough to read two short sentences.
constexpr unsigned kShownSeconds = 6;

}  // namespace

PaneNote::PaneNote() {
  box_ = support::GRef<GtkWidget>::Sink(gtk_event_box_new());
  GtkWidget* box = box_.get();
  gtk_widget_set_name(box, "pane-note");
  gtk_widget_set_halign(box, GTK_ALIGN_START);
  gtk_widget_set_valign(box, GTK_ALIGN_END);
  gtk_widget_set_no_show_all(box, TRUE);
  support::GRef<GtkCssProvider> css = support::GRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(
      css.get(),
      "#pane-note { background-color: #fff8d0; color: #202020; border: 1px solid #a89c5a;"
      " border-left: none; border-bottom: none; border-radius: 0 4px 0 0; padding: 3px 8px; }",
      -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(box), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  label_ = gtk_label_new("");
  // One line, cut at its end in a narrow pane: a wrapped label laid over
  // the page is not given the height of its second line.
  gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  gtk_container_add(GTK_CONTAINER(box), label_);
  gtk_widget_show(label_);
}

PaneNote::~PaneNote() {
  if (timer_) g_source_remove(timer_);
}

void PaneNote::Show(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  gtk_widget_show(box_.get());
  if (timer_) g_source_remove(timer_);
  timer_ = g_timeout_add_seconds(kShownSeconds, +[](gpointer self) {
    auto* note = static_cast<PaneNote*>(self);
    note->timer_ = 0;  // this source ends with the return below
    note->Hide();
    return gboolean(G_SOURCE_REMOVE);
  }, this);
}

void PaneNote::Hide() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  gtk_widget_hide(box_.get());
}

std::string PaneNote::Text() const {
  return gtk_widget_get_visible(box_.get()) ? gtk_label_get_text(GTK_LABEL(label_)) : "";
}

}  // namespace browser
