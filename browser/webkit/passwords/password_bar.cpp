/*
 * Builds a hidden strip with a line of text and a row of buttons, and shows it on demand. Show
 * clears the previous content through Hide, then makes a button for each choice; a click goes to
 * Choose, which closes the bar and runs the action. A timer can close it as well. The callbacks
 * hold a plain pointer to the bar, so it must stay at one address.
 */
#include "browser/passwords/password_bar.h"

#include <gtk/gtk.h>

#include <utility>

namespace browser {

PasswordBar::PasswordBar() : box_(support::GRef<GtkWidget>::Sink(gtk_event_box_new())) {
  GtkWidget* box = box_.get();
  gtk_widget_set_name(box, "password-bar");
  auto provider = support::GRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(
      provider.get(),
      "#password-bar { background-color: #fff8d0; border-top: 1px solid #a89c5a; }"
      "#password-bar label { color: #202020; }"
      "#password-bar button { padding: 1px 10px; }",
      -1, nullptr);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(row), 4);
  label_ = gtk_label_new("");
  gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  buttons_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(row), label_, TRUE, TRUE, 4);
  gtk_box_pack_end(GTK_BOX(row), buttons_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(box), row);
  for (GtkWidget* w : {box, label_})
    gtk_style_context_add_provider(gtk_widget_get_style_context(w),
                                   GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The inner widgets are shown once, here; afterwards showing or hiding the outer box is enough.
  gtk_widget_show_all(row);
  gtk_widget_set_halign(box, GTK_ALIGN_FILL);
  gtk_widget_set_valign(box, GTK_ALIGN_END);
  // Shown by Show only, not with the window around it.
  gtk_widget_set_no_show_all(box, TRUE);
}

PasswordBar::~PasswordBar() {
  // The timer's callback would otherwise run on a bar that no longer exists.
  if (timer_) g_source_remove(timer_);
  gtk_widget_destroy(box_.get());
}

void PasswordBar::Show(const std::string& text, std::vector<Choice> choices, unsigned seconds) {
  Hide();
  choices_ = std::move(choices);
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    GtkWidget* button = gtk_button_new_with_label(choices_[i].label.c_str());
    // The index travels as the pointer value itself: the first choice stores 0, which is null, and
    // a null reads back as 0.
    g_object_set_data(G_OBJECT(button), "choice", GSIZE_TO_POINTER(i));
    g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkWidget* button, gpointer self) {
                       static_cast<PasswordBar*>(self)->Choose(
                           GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(button), "choice")));
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(buttons_), button, FALSE, FALSE, 0);
    gtk_widget_show(button);
  }
  gtk_widget_show(box_.get());
  // With 0 seconds no timer is set, and the bar stays until a choice is clicked or Hide is called.
  if (seconds)
    timer_ = g_timeout_add_seconds(
        seconds,
        +[](gpointer self) {
          auto* bar = static_cast<PasswordBar*>(self);
          bar->timer_ = 0;  // this source ends with the return below
          bar->Hide();
          return gboolean(G_SOURCE_REMOVE);
        },
        this);
}

void PasswordBar::Hide() {
  // The id is zeroed as it is used, so a second Hide does not try to remove a source that is gone.
  if (timer_) g_source_remove(std::exchange(timer_, 0u));
  gtk_widget_hide(box_.get());
  // GTK hands out a new list, so the buttons can be destroyed while walking it; only the list is
  // left to free.
  GList* old = gtk_container_get_children(GTK_CONTAINER(buttons_));
  for (GList* it = old; it; it = it->next) gtk_widget_destroy(GTK_WIDGET(it->data));
  g_list_free(old);
  choices_.clear();
}

void PasswordBar::Choose(std::size_t index) {
  if (index >= choices_.size()) return;
  // The button that was clicked goes with the bar: its action outlives it.
  std::function<void()> act = std::move(choices_[index].act);
  // Closing comes before the action, because the action may call Show again and a later Hide would
  // wipe out its message.
  Hide();
  if (act) act();
}

}  // namespace browser
