// Makes WebKitGTK panes; all of them share one web engine (web_engine.h).
#pragma once

#include <memory>
#include <string>

#include "browser/pane.h"
#include "browser/pane_settings.h"
#include "browser/prompts.h"

namespace browser {

class WebKitPaneFactory : public PaneFactory {
 public:
  // Its panes ask the user through `prompts` (DesktopPrompts() for the
  // desktop's own dialogs) and behave as `settings` say.
  explicit WebKitPaneFactory(Prompts prompts, PaneSettings settings = {});
  // Returns a WebKitPane (browser/webkit_pane.h).
  std::unique_ptr<Pane> Create(const std::string& name) override;

 private:
  Prompts prompts_;
  PaneSettings settings_;
};

}  // namespace browser
