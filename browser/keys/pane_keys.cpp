/*
 * Turns key events into pane commands through one constant table. An event is reduced to its key
 * symbol and three modifier flags, then the table is scanned from the top and the first row that
 * fits gives the command. Command names come from the same macro list as the enum, so the two stay
 * in step. Zoom stepping is a separate helper without state.
 */
#include "browser/pane_keys.h"

#include <gdk/gdk.h>

#include <iterator>

namespace browser {

// Other state bits, such as Caps Lock and Num Lock, are dropped here, so they cannot keep a row
// from matching.
KeyStroke KeyStrokeOf(const GdkEventKey* event) {
  KeyStroke key;
  key.keyval = event->keyval;
  key.shift = (event->state & GDK_SHIFT_MASK) != 0;
  key.ctrl = (event->state & GDK_CONTROL_MASK) != 0;
  key.alt = (event->state & GDK_MOD1_MASK) != 0;
  return key;
}

namespace {

// Letters are listed in both cases: Caps Lock gives the capital without Shift.
constexpr PaneKey kPaneKeys[] = {
    {kNoModifier, GDK_KEY_F5, PaneCommand::Reload},
    {kCtrl, GDK_KEY_r, PaneCommand::Reload},
    {kCtrl, GDK_KEY_R, PaneCommand::Reload},
    {kCtrl | kShiftEither, GDK_KEY_F5, PaneCommand::ReloadBypassCache},
    {kCtrl | kShift, GDK_KEY_r, PaneCommand::ReloadBypassCache},
    {kCtrl | kShift, GDK_KEY_R, PaneCommand::ReloadBypassCache},
    {kAlt, GDK_KEY_Left, PaneCommand::Back},
    {kAlt, GDK_KEY_KP_Left, PaneCommand::Back},
    {kAlt, GDK_KEY_Right, PaneCommand::Forward},
    {kAlt, GDK_KEY_KP_Right, PaneCommand::Forward},
    {kNoModifier, GDK_KEY_Escape, PaneCommand::Stop},
    {kCtrl, GDK_KEY_f, PaneCommand::Find},
    {kCtrl, GDK_KEY_F, PaneCommand::Find},
    {kNoModifier, GDK_KEY_F3, PaneCommand::FindNext},
    {kShift, GDK_KEY_F3, PaneCommand::FindPrevious},
    {kCtrl, GDK_KEY_p, PaneCommand::Print},
    {kCtrl, GDK_KEY_P, PaneCommand::Print},
    // Plus needs Shift on most layouts, so the key under it counts too.
    {kCtrl | kShiftEither, GDK_KEY_plus, PaneCommand::ZoomIn},
    {kCtrl | kShiftEither, GDK_KEY_equal, PaneCommand::ZoomIn},
    {kCtrl | kShiftEither, GDK_KEY_KP_Add, PaneCommand::ZoomIn},
    {kCtrl | kShiftEither, GDK_KEY_minus, PaneCommand::ZoomOut},
    {kCtrl | kShiftEither, GDK_KEY_underscore, PaneCommand::ZoomOut},
    {kCtrl | kShiftEither, GDK_KEY_KP_Subtract, PaneCommand::ZoomOut},
    {kCtrl | kShiftEither, GDK_KEY_0, PaneCommand::ZoomReset},
    {kCtrl | kShiftEither, GDK_KEY_KP_0, PaneCommand::ZoomReset},
    {kCtrl | kShiftEither, GDK_KEY_KP_Insert, PaneCommand::ZoomReset},
};

}  // namespace

std::span<const PaneKey> PaneKeys() { return kPaneKeys; }

std::optional<PaneCommand> CommandForKey(const KeyStroke& key) {
  const unsigned held = (key.shift ? kShift : 0u) | (key.ctrl ? kCtrl : 0u) | (key.alt ? kAlt : 0u);
  for (const PaneKey& row : kPaneKeys) {
    // kShiftEither is no held key, so it is taken out of the wanted bits and instead masks Shift
    // out of the held ones. Ctrl+Shift+F5 holds 3; its row has 10, so wanted is 2, ignored is 1,
    // and 3 without 1 matches.
    const unsigned wanted = row.modifiers & ~unsigned(kShiftEither);
    const unsigned ignored = (row.modifiers & kShiftEither) ? unsigned(kShift) : 0u;
    if (row.keyval == key.keyval && (held & ~ignored) == wanted) return row.command;
  }
  return std::nullopt;
}

const char* CommandName(PaneCommand command) {
  static constexpr const char* kNames[] = {
#define BROWSER_PANE_COMMAND(name) #name,
      BROWSER_PANE_COMMANDS(BROWSER_PANE_COMMAND)
#undef BROWSER_PANE_COMMAND
  };
  const auto index = static_cast<std::size_t>(command);
  // A value outside the enum gives "?" instead of reading past the array.
  return index < std::size(kNames) ? kNames[index] : "?";
}

double NextZoomStep(double current, int direction) {
  // The margin keeps a level read back with a rounding error from counting as a step of its own:
  // 1.0999999 goes up to 1.25, not to 1.1 again.
  constexpr double kEpsilon = 0.001;
  if (direction > 0) {
    for (double step : kZoomSteps)
      if (step > current + kEpsilon) return step;
    return kZoomSteps[std::size(kZoomSteps) - 1];
  }
  // A direction of 0 also lands here and steps down. A level between steps goes to its neighbour:
  // 1.2 gives 1.1.
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
    if (*it < current - kEpsilon) return *it;
  return kZoomSteps[0];
}

}  // namespace browser
