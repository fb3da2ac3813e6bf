#include "browser/webkit_pane_factory.h"

#include "browser/engine_processes_on_exit.h"
#include "browser/processes/accessibility_bus.h"
#include "browser/processes/damaged_stores.h"
#include "browser/processes/early_web_process.h"
#include "browser/processes/web_process_watch.h"
#include "browser/web_engine.h"
#include "browser/webkit_pane.h"

namespace browser {

// The engine is made here, before any pane (and so any web process) exists,
// which the web-process sandbox requires; its web processes start now, while
// the window is built: first the process of the panes kept apart (the
// company's pages, which the window shows first), then the others'. Both
// now rather than the second later: a process started while the program is
// short of file descriptors ends the program (GLib aborts).
WebKitPaneFactory::WebKitPaneFactory(Prompts prompts, PaneSettings settings)
    : prompts_(std::move(prompts)), settings_(settings) {
  const WebEngine& engine = SharedWebEngine();
  TellOfDamagedStores(prompts_.notices);
  // The web processes' one chance to learn the accessibility bus.
  ShareTheWindowsAccessibilityBus();
  StartWebProcessEarly(ProcessGroup::kApart, engine.context, engine.settings, engine.content);
  StartWebProcessEarly(ProcessGroup::kMain, engine.context, engine.settings, engine.content);
  // A program ended by a signal leaves no web process behind either, nor
  // one killed outright.
  EndEngineProcessesOnSignals();
  HandWebProcessesToTheWatch();
}

std::unique_ptr<Pane> WebKitPaneFactory::Create(const std::string& name) {
  return std::make_unique<WebKitPane>(name, prompts_, settings_);
}

}  // namespace browser
