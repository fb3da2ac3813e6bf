// Components of a form: the things a layout declares.
//
// A plain field is read and set by accessors named like it (hint(),
// set_hint()); what does more than that has a verb's name (SetVisible and
// SetBounds also tell the control, so that it shows the change).
#pragma once

#include <string>

#include "platform/geometry.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;

namespace platform {

class Container;

class Component {
 public:
  explicit Component(std::string name) : name_(std::move(name)) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

enum class Cursor { Default, HandPoint };

// A visual component with a place on its parent.
class Control : public Component {
 public:
  using Component::Component;

  Container* parent() const { return parent_; }
  const Rect& bounds() const { return bounds_; }
  bool visible() const { return visible_; }
  int width() const { return bounds_.width; }

  void SetVisible(bool visible);
  void SetBounds(const Rect& bounds);
  void SetWidth(int width) { SetBounds({bounds_.left, bounds_.top, width, bounds_.height}); }

  Cursor cursor() const { return cursor_; }
  void set_cursor(Cursor cursor) { cursor_ = cursor; }
  const std::string& hint() const { return hint_; }
  void set_hint(std::string hint) { hint_ = std::move(hint); }
  void set_show_hint(bool show) { show_hint_ = show; }
  // The hint the control shows, or nullptr when it shows none.
  const std::string* ShownHint() const { return show_hint_ && !hint_.empty() ? &hint_ : nullptr; }
  // Where a screen reader meets the control among its container's children:
  // a lower number first; controls without one (-1) after those with one.
  int reading_order() const { return reading_order_; }
  void set_reading_order(int order) { reading_order_ = order; }

  // Windowed controls lie above their parent's surface in windows of their own;
  // graphic controls paint on the parent's surface.
  virtual bool IsWindowed() const = 0;

  // Called once by the parent when the control is inserted into it.
  void AttachTo(Container* parent) { parent_ = parent; }

 protected:
  virtual void VisibilityChanged() = 0;
  virtual void BoundsChanged(const Rect& old_bounds) = 0;

 private:
  Container* parent_ = nullptr;
  Rect bounds_;
  bool visible_ = true;
  Cursor cursor_ = Cursor::Default;
  std::string hint_;
  bool show_hint_ = false;
  int reading_order_ = -1;
};

}  // namespace platform
