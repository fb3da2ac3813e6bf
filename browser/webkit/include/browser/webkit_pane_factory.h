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

 private:
  Prompts prompts_;
  PaneSettings settings_;
  std::shared_ptr<Engine> engine_;  // held by every pane made, too
};

}  // namespace browser
