// Makes WebKitGTK panes; all of them share the one engine the factory
// makes (engine.h): its web context, processes, downloads and the rest.
#pragma once

#include <memory>
#include <string>

#include "browser/pane.h"
#include "browser/pane_settings.h"
#include "browser/prompts.h"

namespace browser {

class Engine;

class WebKitPaneFactory : public PaneFactory {
 public:
  // Its panes ask the user through `prompts` (DesktopPrompts() for the
  // desktop's own dialogs) and behave as `settings` say.
  explicit WebKitPaneFactory(Prompts prompts, PaneSettings settings = {});
  ~WebKitPaneFactory() override;
  // Returns a WebKitPane (browser/webkit_pane.h).
  std::unique_ptr<Pane> Create(const std::string& name) override;

  // Downloads outlive the main window: the program ends only once they
  // have. Runs the main loop until every download of its panes has ended
  // (completed, failed, or cancelled in the downloads window), the user has
  // closed the box of each failure and the desktop has answered each
  // notification of an end, so that a file lost or complete after the main
  // window closed is still told. Returns at once when none runs and no
  // such box is open.
  void FinishDownloads();

  // The engine its panes share (engine.h: for the engine's own code).
  Engine& engine() const { return *engine_; }

 private:
  Prompts prompts_;
  PaneSettings settings_;
  std::shared_ptr<Engine> engine_;  // held by every pane made, too
};

}  // namespace browser
