// The order in which Tab and Shift+Tab move the keyboard focus through a
// form: first the controls painted on the surfaces (the frame's buttons),
// then the windows above them (the browser panes). Within each container
// the controls go by their tab order, ties in layout order; a container's
// children come before those of the next container in tab order.
#pragma once

#include <vector>

namespace platform {

class Container;
class Control;
class GraphicControl;
class WinControl;

struct FocusStop {
  Container* owner = nullptr;         // the container whose surface takes the focus
  GraphicControl* control = nullptr;  // a graphic control on that surface, or
  WinControl* window = nullptr;       // a window that takes the focus itself
  bool operator==(const FocusStop&) const = default;
  explicit operator bool() const { return control || window; }
};

// Every stop of the form, whether it can take the focus now or not.
std::vector<FocusStop> FocusOrder(Container& form);

// True when the stop can take the focus now: it and every container above
// it are visible.
bool CanTakeFocus(const FocusStop& stop);

// True when `control` is `ancestor` or lies inside it.
bool IsWithin(const Control* control, const Control* ancestor);

}  // namespace platform
