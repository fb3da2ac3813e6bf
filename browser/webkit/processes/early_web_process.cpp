#include "browser/processes/early_web_process.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace browser {

EarlyWebProcesses::~EarlyWebProcesses() {
  End(ProcessGroup::kApart);
  End(ProcessGroup::kMain);
}

void EarlyWebProcesses::Start(ProcessGroup group, WebKitWebContext* context,
                              WebKitSettings* settings, WebKitUserContentManager* content) {
  Early& early = Of(group);
  if (early.started) return;
  early.started = true;
  // The same settings and content manager as every pane's view, so that the
  // process is the one the panes would have started themselves. Unrelated
  // to any other view: a process of its own.
  early.view = WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                     settings, "user-content-manager", content, nullptr)));
  webkit_web_view_load_uri(early.view, "about:blank");
}

WebKitWebView* EarlyWebProcesses::View(ProcessGroup group) const { return Of(group).view; }

void EarlyWebProcesses::End(ProcessGroup group) {
  Early& early = Of(group);
  if (!early.view) return;
  WebKitWebView* view = early.view;
  early.view = nullptr;
  // Never shown nor put in a window: destroying it drops its page.
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
}

}  // namespace browser
