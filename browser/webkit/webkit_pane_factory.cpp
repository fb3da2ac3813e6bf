/*
 * Makes panes that all share the one engine built with the factory.
 */
#include "browser/webkit_pane_factory.h"

#include "browser/engine.h"
#include "browser/webkit_pane.h"

namespace browser {

// The engine is given the member because the parameter was moved from; prompts_ must therefore be
// declared before engine_.
WebKitPaneFactory::WebKitPaneFactory(Prompts prompts, PaneSettings settings)
    : prompts_(std::move(prompts)),
      settings_(settings),
      engine_(std::make_shared<Engine>(prompts_)) {}

WebKitPaneFactory::~WebKitPaneFactory() = default;

void WebKitPaneFactory::FinishDownloads() { engine_->downloads().Finish(); }

std::unique_ptr<Pane> WebKitPaneFactory::Create(const std::string& name) {
  return std::make_unique<WebKitPane>(name, engine_, prompts_, settings_);
}

}  // namespace browser
