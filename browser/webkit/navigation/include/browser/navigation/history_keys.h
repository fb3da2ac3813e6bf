// Alt+Left and Alt+Right go to the page first, and the engine's own use of
// the arrows (scrolling) counts as handling them, so they never come back
// to the pane as unhandled keys. A small script in a world of our own
// watches for them in every frame and, when the page did not cancel the
// key, tells the program, which then goes back or forward in the pane whose
// page has the keyboard.
#pragma once

#include <functional>

typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace browser {

void InstallHistoryKeys(WebKitUserContentManager* manager);

// Called with -1 (Alt+Left: back) or +1 (Alt+Right: forward).
void SetHistoryKeyListener(std::function<void(int step)> listener);

}  // namespace browser
