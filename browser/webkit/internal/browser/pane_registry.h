// The panes of one engine and the views they host now, for what a pane does
// across the others: a new view joins the web process of its group, a
// stalled or ended process concerns every pane that shared it.
#pragma once

#include <memory>
#include <vector>

#include "browser/processes/early_web_process.h"

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

class WebKitPane;

class PaneRegistry {
 public:
  // Every pane of the engine now in existence, oldest first.
  const std::vector<WebKitPane*>& panes() const { return panes_; }
  void AddPane(WebKitPane* pane);
  void RemovePane(WebKitPane* pane);

  // The views now hosted, each with the group whose web process it shares;
  // a new pane view is made related to one of its group so that the
  // group's panes share one web process.
  void AddView(WebKitWebView* view, ProcessGroup group);
  void ForgetView(WebKitWebView* view);
  // A live view of `group`, or null.
  WebKitWebView* ViewOf(ProcessGroup group) const;
  // The group of a live view; `fallback` for any other.
  ProcessGroup GroupOf(WebKitWebView* view, ProcessGroup fallback) const;

  // The panes told in this turn of the main loop that their web process
  // ended: the engine tells each view of a process in a row.
  std::vector<std::weak_ptr<WebKitPane*>>& ended_together() { return ended_together_; }

 private:
  struct LiveView {
    WebKitWebView* view;
    ProcessGroup group;
  };
  std::vector<WebKitPane*> panes_;
  std::vector<LiveView> views_;
  std::vector<std::weak_ptr<WebKitPane*>> ended_together_;
};

}  // namespace browser
