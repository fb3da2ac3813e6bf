/*
 * Keeps a pane's settings with its web view under one key; reading must use the type that was
 * stored.
 */
#include "browser/view_settings.h"

#include <webkit2/webkit2.h>

#include "support/gobject_ref.h"

namespace browser {
namespace {

constexpr const char* kSettings = "velmaro-pane-settings";

}  // namespace

void AttachSettings(WebKitWebView* view, const PaneSettings& settings) {
  support::KeepWith(view, kSettings, settings);
}

// Null if no settings were attached.
const PaneSettings* SettingsOf(WebKitWebView* view) {
  return support::KeptWith<PaneSettings>(view, kSettings);
}

}  // namespace browser
