#include "browser/pane_registry.h"

#include <algorithm>

namespace browser {

void PaneRegistry::AddPane(WebKitPane* pane) { panes_.push_back(pane); }

void PaneRegistry::RemovePane(WebKitPane* pane) {
  panes_.erase(std::remove(panes_.begin(), panes_.end(), pane), panes_.end());
}

void PaneRegistry::AddView(WebKitWebView* view, ProcessGroup group) {
  views_.push_back({view, group});
}

void PaneRegistry::ForgetView(WebKitWebView* view) {
  views_.erase(std::remove_if(views_.begin(), views_.end(),
                              [view](const LiveView& live) { return live.view == view; }),
               views_.end());
}

WebKitWebView* PaneRegistry::ViewOf(ProcessGroup group) const {
  for (const LiveView& live : views_)
    if (live.group == group) return live.view;
  return nullptr;
}

ProcessGroup PaneRegistry::GroupOf(WebKitWebView* view, ProcessGroup fallback) const {
  for (const LiveView& live : views_)
    if (live.view == view) return live.group;
  return fallback;
}

}  // namespace browser
