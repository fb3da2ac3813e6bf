// The prompts (prompts.h) of the pane that made a view: what a view's page
// asks of the user (a download's save question, a dialog's place) goes
// through them, even after the pane has let the view go.
#pragma once

#include "browser/prompts.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// Gives `view` its pane's prompts, kept with the view.
void AttachPrompts(WebKitWebView* view, const Prompts& prompts);
// Those of `view`, or null for a view no pane made (the one started early
// for the engine's web process).
const Prompts* PromptsOf(WebKitWebView* view);

// Places a dialog that `view`'s page asked for over it, through its
// prompts. Call before the dialog is shown.
void PlaceOverView(GtkWindow* dialog, WebKitWebView* view);

}  // namespace browser
