// Handing an address to a program outside this one (through the prompts'
// external opener, prompts.h), and telling the user when none takes it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "browser/prompts.h"

typedef struct _GtkWindow GtkWindow;

namespace browser {

// Whether the box of a browser that did not take an address is open: one
// engine shows one at a time.
struct BrowserFailureBox {
  // Shared with the open box, which may be closed after the engine went.
  std::shared_ptr<bool> open = std::make_shared<bool>(false);
};

// Opens `uri` in the user's own web browser. Once the browser is known to
// have taken it, `taken` gets a short line for the status line saying
// which browser did; a failure (none set, none starts, or the browser ends
// with a failure at once) gets no line but a notice, with the address to
// copy, unless `box` (of an earlier failure) is still open (then it is
// dropped: pages that open pop-ups by the dozen would stack one box each).
void OpenInUserBrowser(const Prompts& prompts, const BrowserFailureBox& box, GtkWindow* parent,
                       const std::string& uri, std::function<void(const std::string& note)> taken);

// Opens a file or folder `uri` with the desktop's default application; a
// failure is shown as a notice, `what` (Chinese) first.
void OpenWithDefaultApplication(const Prompts& prompts, GtkWindow* parent, const std::string& uri,
                                const std::string& what);

}  // namespace browser
