// Printing a pane's page through the desktop's print dialog.
#pragma once

#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// Opens the print dialog for the page `view` shows, titled with the
// application title; printing starts when the user confirms. At most one
// dialog is open for the panes of one engine: while one is, a further
// request brings it to the front.
// Never runs a nested loop, so it may be called from any handler.
void OpenPrintDialog(WebKitWebView* view);

// True while the print dialog of `view`'s engine is open.
bool PrintDialogOpen(WebKitWebView* view);

// Where printing to a file writes: in `documents` (the user's documents
// folder; null, empty or no folder: their downloads folder), a PDF named
// after the page's title.
std::string PrintFilePath(const std::string& title, const char* documents);

}  // namespace browser
