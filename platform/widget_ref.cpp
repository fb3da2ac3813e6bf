#include "platform/widget_ref.h"

#include <gtk/gtk.h>

#include "support/gobject_ref.h"

namespace platform {

WidgetRef WidgetRef::Sink(GtkWidget* widget) {
  return WidgetRef(support::GRef<GtkWidget>::Sink(widget).release());
}

WidgetRef::~WidgetRef() {
  // A holder that takes the reference over drops it on leaving.
  auto last = support::GRef<GtkWidget>::Adopt(widget_);
}

}  // namespace platform
