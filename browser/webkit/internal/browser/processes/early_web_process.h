// The panes' shared web process takes a few hundred milliseconds to start,
// and WebKit starts it only at a view's first load. Started by a hidden view
// while the main window is still being built, it is ready sooner.
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// A hidden view of the shared engine loads an empty page, which starts the
// web process. Call once, before the first pane makes its view.
void StartWebProcessEarly();

// That hidden view, for the first pane's view to be related to (and so to
// share its process); nullptr when there is none (any longer).
WebKitWebView* EarlyWebProcessView();

// A pane's page has started in the process: the hidden view is no longer
// needed and goes (its empty page with it). Later calls do nothing.
void EndEarlyWebProcessView();

}  // namespace browser
