#include "browser/processes/early_web_process.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "browser/web_engine.h"

namespace browser {
namespace {

// Ours (sunk) until ended; not a static holder, so that nothing of WebKit
// is torn down during static destruction, as with the engine itself.
WebKitWebView* g_early = nullptr;

}  // namespace

void StartWebProcessEarly() {
  if (g_early) return;
  const WebEngine& engine = SharedWebEngine();
  // The same settings and content manager as every pane's view, so that the
  // process is the one the panes would have started themselves.
  g_early = WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.context, "settings", engine.settings,
                   "user-content-manager", engine.content, nullptr)));
  webkit_web_view_load_uri(g_early, "about:blank");
}

WebKitWebView* EarlyWebProcessView() { return g_early; }

void EndEarlyWebProcessView() {
  if (!g_early) return;
  WebKitWebView* view = g_early;
  g_early = nullptr;
  // Never shown nor put in a window: destroying it drops its page.
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
}

}  // namespace browser
