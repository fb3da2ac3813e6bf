// The keys a pane answers as a browser does, and the commands they give.
#pragma once

#include <optional>
#include <span>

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

// The pane's browser commands, listed once: the enum and the names that
// diagnostics and tests print ("Reload", ...) are made from this list. The
// keys of each are the table of PaneKeys().
#define BROWSER_PANE_COMMANDS(X) \
  X(Reload)                      \
  X(ReloadBypassCache)           \
  X(Back)                        \
  X(Forward)                     \
  X(Stop)                        \
  X(Find)                        \
  X(FindNext)                    \
  X(FindPrevious)                \
  X(Print)                       \
  X(ZoomIn)                      \
  X(ZoomOut)                     \
  X(ZoomReset)

enum class PaneCommand {
#define BROWSER_PANE_COMMAND(name) name,
  BROWSER_PANE_COMMANDS(BROWSER_PANE_COMMAND)
#undef BROWSER_PANE_COMMAND
};

// The modifiers of a key in the table. A stroke must hold exactly these,
// but a key with kShiftEither takes Shift up or down.
enum KeyModifier : unsigned {
  kNoModifier = 0,
  kShift = 1u << 0,
  kCtrl = 1u << 1,
  kAlt = 1u << 2,
  kShiftEither = 1u << 3,
};

// A key the pane answers, and the command it gives.
struct PaneKey {
  unsigned modifiers;  // KeyModifier bits
  unsigned keyval;     // X keysym
  PaneCommand command;
};

// The pane's keys: every key a pane answers, each once.
std::span<const PaneKey> PaneKeys();

// The stroke of a toolkit key event.
KeyStroke KeyStrokeOf(const GdkEventKey* event);

// The command of `key` in the table, or nothing when the key is not one of
// the pane's.
std::optional<PaneCommand> CommandForKey(const KeyStroke& key);

// Printable name of a command, for diagnostics and tests ("Reload", ...).
const char* CommandName(PaneCommand command);

// The zoom levels of a browser, from 50 % to 300 %.
inline constexpr double kZoomSteps[] = {0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                        1.25, 1.5,  1.75, 2.0, 2.5, 3.0};

// The next step above (`direction` > 0) or below `current`; the ends stay.
double NextZoomStep(double current, int direction);

}  // namespace browser
