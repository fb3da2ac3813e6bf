// Decides which graphic control of a surface receives the mouse, and turns
// presses and releases into clicks.
//
// The last visible control in layout order that contains the point takes
// the mouse. A left press captures the mouse for that control until the
// release; a click happens only when the release is inside the same control,
// and the second press of a double click makes no click.
#pragma once

#include <functional>
#include <vector>

#include "platform/events.h"

namespace platform {

class Control;
class GraphicControl;

class MouseRouter {
 public:
  explicit MouseRouter(const std::vector<Control*>& controls) : controls_(controls) {}

  GraphicControl* HitTest(int x, int y) const;

  void ButtonDown(MouseButton button, ShiftState shift, int x, int y);
  // The toolkit reports the second press of a double click as a press followed
  // by a double-press; the latter only marks the press as a double click.
  void MarkDoubleClick();
  void ButtonUp(MouseButton button, ShiftState shift, int x, int y);
  void Move(ShiftState shift, int x, int y);
  void Leave();

  void ReleaseCapture() { captured_ = nullptr; }
  GraphicControl* captured() const { return captured_; }
  // The control the mouse is over (or captured by), for cursor and hints.
  GraphicControl* hovered() const { return hovered_; }

  // Called whenever the hovered control changes.
  std::function<void(GraphicControl*)> on_hover_changed;

 private:
  GraphicControl* Target(int x, int y) const;
  void SetHovered(GraphicControl* control);

  const std::vector<Control*>& controls_;
  GraphicControl* captured_ = nullptr;
  GraphicControl* hovered_ = nullptr;
  GraphicControl* pressed_ = nullptr;  // pressed with the left button, may click
};

}  // namespace platform
