// The prompts (prompts.h) and settings (pane_settings.h) of the pane that
// made a view, kept with the view: what a view's page asks of the user (a
// download's save question, a dialog's place) goes through them, and a
// download it starts follows them, even after the pane has let the view go.
#pragma once

#include "browser/pane_settings.h"
#include "browser/prompts.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// Gives `view` its pane's prompts and settings, kept with the view.
void AttachFromPane(WebKitWebView* view, const Prompts& prompts, const PaneSettings& settings);
// Those of `view`, or null for a view no pane made (the one started early
// for the engine's web process).
const Prompts* PromptsOf(WebKitWebView* view);
const PaneSettings* SettingsOf(WebKitWebView* view);

// Places a dialog that `view`'s page asked for over it, through its
// prompts. Call before the dialog is shown.
void PlaceOverView(GtkWindow* dialog, WebKitWebView* view);

}  // namespace browser
