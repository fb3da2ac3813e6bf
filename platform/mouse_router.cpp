/*
 * Decides which graphic control gets a mouse event and passes the position on relative to that
 * control. A left press captures its target, which then receives moves and further presses
 * wherever the pointer is, until the left button's release frees it. A click also needs that
 * release to fall inside the pressed control.
 */
#include "platform/mouse_router.h"

#include "platform/graphic_control.h"

namespace platform {

GraphicControl* MouseRouter::HitTest(int x, int y) const {
  // Searched backwards, so where controls overlap the one later in the list wins.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* control = *it;
    // Skipping windowed controls is also what the cast below relies on.
    if (control->IsWindowed() || !control->visible()) continue;
    if (control->bounds().Contains(x, y)) return static_cast<GraphicControl*>(control);
  }
  return nullptr;
}

GraphicControl* MouseRouter::Target(int x, int y) const {
  return captured_ ? captured_ : HitTest(x, y);
}

void MouseRouter::SetHovered(GraphicControl* control) {
  if (control == hovered_) return;
  hovered_ = control;
  if (on_hover_changed) on_hover_changed(control);
}

void MouseRouter::ButtonDown(MouseButton button, ShiftState shift, int x, int y) {
  GraphicControl* target = Target(x, y);
  SetHovered(target);
  if (!target) return;
  if (button == MouseButton::Left) {
    captured_ = target;
    pressed_ = target;  // until a double click unmarks it (MarkDoubleClick)
  }
  const Rect& r = target->bounds();
  if (target->OnMouseDown) target->OnMouseDown(target, button, shift, x - r.left, y - r.top);
}

void MouseRouter::MarkDoubleClick() { pressed_ = nullptr; }

void MouseRouter::ButtonUp(MouseButton button, ShiftState, int x, int y) {
  if (button != MouseButton::Left) return;
  // Kept in a local so that press and capture are already cleared when OnClick runs.
  GraphicControl* pressed = pressed_;
  pressed_ = nullptr;
  captured_ = nullptr;
  SetHovered(HitTest(x, y));
  if (pressed && pressed->visible() && pressed->bounds().Contains(x, y) && pressed->OnClick)
    pressed->OnClick(pressed);
}

void MouseRouter::Move(ShiftState shift, int x, int y) {
  GraphicControl* target = Target(x, y);
  SetHovered(target);
  if (!target) return;
  const Rect& r = target->bounds();
  if (target->OnMouseMove) target->OnMouseMove(target, shift, x - r.left, y - r.top);
}

void MouseRouter::Leave() {
  if (!captured_) SetHovered(nullptr);
}

}  // namespace platform
