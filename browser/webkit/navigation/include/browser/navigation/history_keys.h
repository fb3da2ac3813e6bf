// Alt+Left and Alt+Right go to the page first, and the engine's own use of
// the arrows (scrolling) counts as handling them, so they never come back
// to the pane as unhandled keys. A small script in a world of our own
// watches for them in every frame and, when the page did not cancel the
// key, tells the program, which then goes back or forward in the pane whose
// page has the keyboard.
#pragma once

#include <functional>

#include "support/gobject_ref.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace browser {

// The keys of one engine's pages, from its content manager.
class HistoryKeys {
 public:
  // Installs the script and its message handler into `manager`, until this
  // object goes.
  void Install(WebKitUserContentManager* manager);

  // Called with -1 (Alt+Left: back) or +1 (Alt+Right: forward).
  void Listen(std::function<void(int step)> listener) { listener_ = std::move(listener); }
  bool listened() const { return bool(listener_); }

 private:
  std::function<void(int step)> listener_;
  support::SignalConnection message_;
};

}  // namespace browser
