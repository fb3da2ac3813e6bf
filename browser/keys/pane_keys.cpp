#include "browser/pane_keys.h"

#include <gdk/gdk.h>

#include <iterator>

namespace browser {

KeyStroke KeyStrokeOf(const GdkEventKey* event) {
  KeyStroke key;
  key.keyval = event->keyval;
  key.shift = (event->state & GDK_SHIFT_MASK) != 0;
  key.ctrl = (event->state & GDK_CONTROL_MASK) != 0;
  key.alt = (event->state & GDK_MOD1_MASK) != 0;
  return key;
}

std::optional<PaneCommand> CommandForKey(const KeyStroke& key) {
  const unsigned k = key.keyval;
  if (key.alt) {
    if (key.ctrl || key.shift) return std::nullopt;
    if (k == GDK_KEY_Left || k == GDK_KEY_KP_Left) return PaneCommand::Back;
    if (k == GDK_KEY_Right || k == GDK_KEY_KP_Right) return PaneCommand::Forward;
    return std::nullopt;
  }
  if (key.ctrl) {
    switch (k) {
      case GDK_KEY_F5: return PaneCommand::ReloadBypassCache;
      case GDK_KEY_r: case GDK_KEY_R:
        return key.shift ? PaneCommand::ReloadBypassCache : PaneCommand::Reload;
      case GDK_KEY_f: case GDK_KEY_F: return key.shift ? std::nullopt : std::optional(PaneCommand::Find);
      case GDK_KEY_p: case GDK_KEY_P: return key.shift ? std::nullopt : std::optional(PaneCommand::Print);
      // Plus needs Shift on most layouts, so the key under it counts too.
      case GDK_KEY_plus: case GDK_KEY_equal: case GDK_KEY_KP_Add: return PaneCommand::ZoomIn;
      case GDK_KEY_minus: case GDK_KEY_underscore: case GDK_KEY_KP_Subtract: return PaneCommand::ZoomOut;
      case GDK_KEY_0: case GDK_KEY_KP_0: case GDK_KEY_KP_Insert: return PaneCommand::ZoomReset;
      default: return std::nullopt;
    }
  }
  switch (k) {
    case GDK_KEY_F5: return key.shift ? std::nullopt : std::optional(PaneCommand::Reload);
    case GDK_KEY_F3: return key.shift ? PaneCommand::FindPrevious : PaneCommand::FindNext;
    case GDK_KEY_Escape: return key.shift ? std::nullopt : std::optional(PaneCommand::Stop);
    default: return std::nullopt;
  }
}

const char* CommandName(PaneCommand command) {
  switch (command) {
    case PaneCommand::Reload: return "Reload";
    case PaneCommand::ReloadBypassCache: return "ReloadBypassCache";
    case PaneCommand::Back: return "Back";
    case PaneCommand::Forward: return "Forward";
    case PaneCommand::Stop: return "Stop";
    case PaneCommand::Find: return "Find";
    case PaneCommand::FindNext: return "FindNext";
    case PaneCommand::FindPrevious: return "FindPrevious";
    case PaneCommand::Print: return "Print";
    case PaneCommand::ZoomIn: return "ZoomIn";
    case PaneCommand::ZoomOut: return "ZoomOut";
    case PaneCommand::ZoomReset: return "ZoomReset";
  }
  return "?";
}

double NextZoomStep(double current, int direction) {
  constexpr double kEpsilon = 0.001;
  if (direction > 0) {
    for (double step : kZoomSteps)
      if (step > current + kEpsilon) return step;
    return kZoomSteps[std::size(kZoomSteps) - 1];
  }
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
    if (*it < current - kEpsilon) return *it;
  return kZoomSteps[0];
}

}  // namespace browser
