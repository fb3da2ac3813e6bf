// The one way to the print dialog. A page's window.print() opens it only
// for a page action that followed the user's input into that page (once per
// input) and never while it is open; the program's print key opens it
// always (or brings the open one to the front). So a page printing in a
// loop or from a timer can neither stack dialogs nor raise one by itself.
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

enum class PrintCause { kPageScript, kPrintKey };

// Opens the print dialog (print_dialog.h) for `view`'s page if allowed;
// false if refused.
bool PrintIfAllowed(WebKitWebView* view, PrintCause cause);

}  // namespace browser
