// The keys a pane answers as a browser does, and the commands they give.
#pragma once

#include <optional>

typedef struct _GdkEventKey GdkEventKey;

namespace browser {

// A key press, in the toolkit's key symbols (X keysyms), with the modifiers
// that matter here.
struct KeyStroke {
  unsigned keyval = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

enum class PaneCommand {
  Reload,             // F5, Ctrl+R
  ReloadBypassCache,  // Ctrl+F5, Ctrl+Shift+R
  Back,               // Alt+Left
  Forward,            // Alt+Right
  Stop,               // Esc
  Find,               // Ctrl+F
  FindNext,           // F3
  FindPrevious,       // Shift+F3
  Print,              // Ctrl+P
  ZoomIn,             // Ctrl+plus (Ctrl+=, keypad +)
  ZoomOut,            // Ctrl+minus (keypad -)
  ZoomReset,          // Ctrl+0
};

// The stroke of a toolkit key event.
KeyStroke KeyStrokeOf(const GdkEventKey* event);

// The command of `key`, or nothing when the key is not one of the pane's.
std::optional<PaneCommand> CommandForKey(const KeyStroke& key);

// Printable name of a command, for diagnostics and tests ("Reload", ...).
const char* CommandName(PaneCommand command);

// The zoom levels of a browser, from 50 % to 300 %.
inline constexpr double kZoomSteps[] = {0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                        1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// The next step above (`direction` > 0) or below `current`; the ends stay.
double NextZoomStep(double current, int direction);

}  // namespace browser
