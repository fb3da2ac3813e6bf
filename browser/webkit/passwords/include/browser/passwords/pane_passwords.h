// What a pane does with the portal's log-in: after a successful log-in it
// offers to remember the password (a bar at its foot); on the log-in page
// it fills in a saved one. All a pane tells it is which view it hosts and
// how that view's top page loads.
#pragma once

#include <memory>
#include <string>

#include "browser/pane_settings.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace browser {

class PanePasswords {
 public:
  // Null unless `settings` name a log-in page for the pane `pane_name`.
  static std::unique_ptr<PanePasswords> For(const std::string& pane_name,
                                            const PaneSettings& settings);
  virtual ~PanePasswords() = default;

  // The bar, to be laid over the pane's page (an overlay child of the pane).
  virtual GtkWidget* widget() const = 0;
  // The view the pane hosts from now on.
  virtual void SetView(WebKitWebView* view) = 0;
  // Its top page: a load started, ended in failure, or completed.
  virtual void LoadStarted() = 0;
  virtual void LoadFailed() = 0;
  virtual void LoadCompleted() = 0;
};

}  // namespace browser
