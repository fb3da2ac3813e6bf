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

// The hidden views of one engine; gone, it ends those still there.
class EarlyWebProcesses {
 public:
  EarlyWebProcesses() = default;
  ~EarlyWebProcesses();
  EarlyWebProcesses(const EarlyWebProcesses&) = delete;
  EarlyWebProcesses& operator=(const EarlyWebProcesses&) = delete;

  // A hidden view of the engine loads an empty page, which starts a web
  // process for `group`. Once per group: later calls do nothing. The view
  // has the engine's context, settings and content manager, as every
  // pane's view has, so that the process is the one the panes would have
  // started themselves.
  void Start(ProcessGroup group, WebKitWebContext* context, WebKitSettings* settings,
             WebKitUserContentManager* content);

  // That hidden view, for the group's first pane view to be related to (and
  // so to share its process); nullptr when there is none (any longer).
  WebKitWebView* View(ProcessGroup group) const;

  // A pane's page has started in the group's process: its hidden view is no
  // longer needed and goes (its empty page with it). Later calls do nothing.
  void End(ProcessGroup group);

 private:
  struct Early {
    WebKitWebView* view = nullptr;  // ours (sunk) until ended
    bool started = false;
  };
  Early& Of(ProcessGroup group) { return early_[group == ProcessGroup::kApart ? 1 : 0]; }
  const Early& Of(ProcessGroup group) const {
    return early_[group == ProcessGroup::kApart ? 1 : 0];
  }

  Early early_[2];
};

}  // namespace browser
