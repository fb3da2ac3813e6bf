#include "platform/win_control.h"

#include <gtk/gtk.h>

#include "platform/container_widgets.h"
#include "platform/form.h"

namespace platform {

WinControl::WinControl(std::string name, GtkWidget* widget)
    : Control(std::move(name)), widget_(WidgetRef::Sink(widget)) {
  gtk_widget_set_name(widget, this->name().c_str());
}

WinControl::~WinControl() {
  // Take the window out of its parent; our own reference keeps the widget
  // alive until whoever made it lets it go.
  if (GtkWidget* parent = gtk_widget_get_parent(widget_.get()))
    gtk_container_remove(GTK_CONTAINER(parent), widget_.get());
}

void WinControl::SetAccessibleName(const std::string& name) {
  atk_object_set_name(gtk_widget_get_accessible(widget_.get()), name.c_str());
}

void WinControl::VisibilityChanged() {
  if (visible()) {
    gtk_widget_show(widget_.get());
    if (parent()) parent()->Restack();
  } else {
    gtk_widget_hide(widget_.get());
  }
  if (!parent()) return;
  if (gtk_widget_get_parent(widget_.get()) == parent()->handle())
    parent()->AnnounceVisibility(this);
  if (!visible())
    if (Form* form = parent()->OwnerForm()) form->ControlHidden(this);
}

void WinControl::BoundsChanged(const Rect&) {
  if (parent()) parent()->PlaceChild(this);
}

}  // namespace platform
