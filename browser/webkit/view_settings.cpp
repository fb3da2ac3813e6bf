#include "browser/view_settings.h"

#include <webkit2/webkit2.h>

namespace browser {
namespace {

constexpr const char* kSettings = "velmaro-pane-settings";

}  // namespace

void AttachSettings(WebKitWebView* view, const PaneSettings& settings) {
  g_object_set_data_full(G_OBJECT(view), kSettings, new PaneSettings(settings),
                         +[](gpointer data) { delete static_cast<PaneSettings*>(data); });
}

const PaneSettings* SettingsOf(WebKitWebView* view) {
  return static_cast<const PaneSettings*>(g_object_get_data(G_OBJECT(view), kSettings));
}

}  // namespace browser
