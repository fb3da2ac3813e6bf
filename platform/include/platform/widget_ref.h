// One owned reference to a toolkit widget, for the platform's published
// headers, which name toolkit types only by forward declaration.
#pragma once

#include <utility>

typedef struct _GtkWidget GtkWidget;

namespace platform {

class WidgetRef {
 public:
  WidgetRef() = default;
  // Takes the widget's floating reference as its own (or adds one).
  static WidgetRef Sink(GtkWidget* widget);
  WidgetRef(WidgetRef&& other) noexcept : widget_(std::exchange(other.widget_, nullptr)) {}
  WidgetRef& operator=(WidgetRef other) noexcept {
    std::swap(widget_, other.widget_);
    return *this;
  }
  ~WidgetRef();

  GtkWidget* get() const { return widget_; }

 private:
  explicit WidgetRef(GtkWidget* widget) : widget_(widget) {}
  GtkWidget* widget_ = nullptr;
};

}  // namespace platform
