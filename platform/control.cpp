/*
 * Stores a control's visibility and bounds, calling the change hook after the new value is in
 * place and ignoring an equal one.
 */
#include "platform/component.h"

namespace platform {

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  VisibilityChanged();
}

void Control::SetBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  Rect old = bounds_;
  bounds_ = bounds;
  BoundsChanged(old);
}

}  // namespace platform
