/*
 * Ties a pane's prompts and settings to its web view, so that code holding just the view can find
 * them again. AttachFromPane must run first; until then both lookups return null and PlaceOverView
 * merely logs a warning.
 */
#include "browser/prompts/view_prompts.h"

#include <webkit2/webkit2.h>

#include "browser/prompts/dialog_placement.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

constexpr const char* kFromPane = "velmaro-from-pane";

struct FromPane {
  Prompts prompts;
  PaneSettings settings;
};

const FromPane* FromPaneOf(WebKitWebView* view) {
  return support::KeptWith<FromPane>(view, kFromPane);
}

}  // namespace

void AttachFromPane(WebKitWebView* view, const Prompts& prompts, const PaneSettings& settings) {
  support::KeepWith(view, kFromPane, FromPane{prompts, settings});
}

const Prompts* PromptsOf(WebKitWebView* view) {
  const FromPane* from = FromPaneOf(view);
  // Points into the record kept with the view, so it must not be used after the view is gone.
  return from ? &from->prompts : nullptr;
}

const PaneSettings* SettingsOf(WebKitWebView* view) {
  const FromPane* from = FromPaneOf(view);
  return from ? &from->settings : nullptr;
}

void PlaceOverView(GtkWindow* dialog, WebKitWebView* view) {
  if (const Prompts* prompts = PromptsOf(view))
    prompts->placement->OverPane(dialog, GTK_WIDGET(view));
  else
    g_warning("a dialog of a view no pane made is left where the toolkit puts it");
}

}  // namespace browser
