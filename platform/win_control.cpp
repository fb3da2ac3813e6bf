#include "platform/win_control.h"

#include <gtk/gtk.h>

#include "platform/container_widgets.h"
#include "platform/form.h"

namespace platform {

WinControl::WinControl(std::string name, GtkWidget* widget)
    : Control(std::move(name)), widget_(WidgetRef::Sink(widget)) {
  gtk_widget_set_name(widget, Name().c_str());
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
  if (Visible()) {
    gtk_widget_show(widget_.get());
    if (Parent()) Parent()->Restack();
  } else {
    gtk_widget_hide(widget_.get());
  }
  if (!Parent()) return;
  if (gtk_widget_get_parent(widget_.get()) == Parent()->Handle())
    Parent()->AnnounceVisibility(this);
  if (!Visible())
    if (Form* form = Parent()->OwnerForm()) form->ControlHidden(this);
}

void WinControl::BoundsChanged(const Rect&) {
  if (Parent()) Parent()->PlaceChild(this);
}

}  // namespace platform
