#include "browser/webkit_pane_factory.h"

#include "browser/engine_processes_on_exit.h"
#include "browser/processes/damaged_stores.h"
#include "browser/processes/early_web_process.h"
#include "browser/processes/web_process_watch.h"
#include "browser/web_engine.h"
#include "browser/webkit_pane.h"

namespace browser {

// The engine is made here, before any pane (and so any web process) exists,
// which the web-process sandbox requires; its web process starts now, while
// the window is built. It is the process of the panes kept apart (the
// company's pages, which the window shows first); the others' follows once
// their first page has loaded (webkit_pane.cpp).
WebKitPaneFactory::WebKitPaneFactory(Prompts prompts, PaneSettings settings)
    : prompts_(std::move(prompts)), settings_(settings) {
  SharedWebEngine();
  TellOfDamagedStores(prompts_.notices);
  StartWebProcessEarly(ProcessGroup::kApart);
  // A program ended by a signal leaves no web process behind either, nor
  // one killed outright.
  EndEngineProcessesOnSignals();
  HandWebProcessesToTheWatch();
}

std::unique_ptr<Pane> WebKitPaneFactory::Create(const std::string& name) {
  return std::make_unique<WebKitPane>(name, prompts_, settings_);
}

}  // namespace browser
