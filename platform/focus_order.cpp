/*
 * Works out the order in which Tab visits a form: first the painted tab stops of the form and its
 * nested containers, then the windows that are not containers. Both passes go depth first and sort
 * siblings by tab_order. The list is built afresh on each call and includes hidden controls, which
 * CanTakeFocus rules out one stop at a time.
 */
#include "platform/focus_order.h"

#include <algorithm>

#include "platform/container.h"
#include "platform/graphic_control.h"

namespace platform {

namespace {

std::vector<WinControl*> WindowsInTabOrder(const Container& container) {
  std::vector<WinControl*> windows;
  for (Control* control : container.controls())
    if (control->IsWindowed()) windows.push_back(static_cast<WinControl*>(control));
  // The stable sort leaves controls with equal tab_order in the order of controls().
  std::stable_sort(windows.begin(), windows.end(),
                   [](WinControl* a, WinControl* b) { return a->tab_order() < b->tab_order(); });
  return windows;
}

void AddPainted(Container& container, std::vector<FocusStop>& out) {
  std::vector<GraphicControl*> stops;
  for (Control* control : container.controls()) {
    if (control->IsWindowed()) continue;
    auto* graphic = static_cast<GraphicControl*>(control);
    if (graphic->tab_stop()) stops.push_back(graphic);
  }
  std::stable_sort(stops.begin(), stops.end(), [](GraphicControl* a, GraphicControl* b) {
    return a->tab_order() < b->tab_order();
  });
  // A container's own stops precede those of the containers nested in it.
  for (GraphicControl* control : stops) out.push_back({&container, control, nullptr});
  for (WinControl* window : WindowsInTabOrder(container))
    if (auto* child = dynamic_cast<Container*>(window)) AddPainted(*child, out);
}

void AddWindows(Container& container, std::vector<FocusStop>& out) {
  for (WinControl* window : WindowsInTabOrder(container)) {
    if (auto* child = dynamic_cast<Container*>(window))
      AddWindows(*child, out);
    else
      out.push_back({&container, nullptr, window});
  }
}

}  // namespace

std::vector<FocusStop> FocusOrder(Container& form) {
  std::vector<FocusStop> out;
  // A form with painted A and a panel holding window W and painted B gives A, B, W.
  AddPainted(form, out);
  AddWindows(form, out);
  return out;
}

bool CanTakeFocus(const FocusStop& stop) {
  const Control* control = stop.control;
  if (!control) control = stop.window;
  // One hidden ancestor is enough to refuse the focus.
  for (; control; control = control->parent())
    if (!control->visible()) return false;
  return true;
}

// A control counts as within itself; a null control is within nothing.
bool IsWithin(const Control* control, const Control* ancestor) {
  for (; control; control = control->parent())
    if (control == ancestor) return true;
  return false;
}

}  // namespace platform
