// Makes WebKitGTK panes; all of them share one web engine (web_engine.h).
#pragma once

#include <memory>
#include <string>

#include "browser/pane.h"

namespace browser {

class WebKitPaneFactory : public PaneFactory {
 public:
  WebKitPaneFactory();
  // Returns a WebKitPane (browser/webkit_pane.h).
  std::unique_ptr<Pane> Create(const std::string& name) override;
};

}  // namespace browser
