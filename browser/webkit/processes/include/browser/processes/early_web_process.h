// A web process takes a few hundred milliseconds to start, and WebKit
// starts it only at a view's first load. Started by a hidden view while the
// main window is still being built, it is ready sooner. The panes kept
// apart (pane.h) have a process of their own, so each group has its own
// hidden view.
#pragma once

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace browser {

// The panes that share a web process: those kept apart, and the others.
enum class ProcessGroup { kMain, kApart };

// A hidden view of the shared engine loads an empty page, which starts a
// web process for `group`. Once per group: later calls do nothing.
// The view has the shared engine's context, settings and content manager,
// as every pane's view has, so that the process is the one the panes would
// have started themselves.
void StartWebProcessEarly(ProcessGroup group, WebKitWebContext* context, WebKitSettings* settings,
                          WebKitUserContentManager* content);

// That hidden view, for the group's first pane view to be related to (and
// so to share its process); nullptr when there is none (any longer).
WebKitWebView* EarlyWebProcessView(ProcessGroup group);

// A pane's page has started in the group's process: its hidden view is no
// longer needed and goes (its empty page with it). Later calls do nothing.
void EndEarlyWebProcessView(ProcessGroup group);

}  // namespace browser
