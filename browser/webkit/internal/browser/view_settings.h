// The settings (pane_settings.h) of the pane that made a view, kept with the
// view, as its prompts are (view_prompts.h): a download the view's page
// starts follows them even after the pane has let the view go.
#pragma once

#include "browser/pane_settings.h"

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

void AttachSettings(WebKitWebView* view, const PaneSettings& settings);
// Those of `view`, or null for a view no pane made.
const PaneSettings* SettingsOf(WebKitWebView* view);

}  // namespace browser
