#include "browser/engine.h"

#include <gtk/gtk.h>

#include <utility>

#include "browser/engine_processes_on_exit.h"
#include "browser/processes/accessibility_bus.h"
#include "browser/processes/damaged_stores.h"
#include "browser/processes/early_web_process.h"
#include "browser/processes/web_process_watch.h"

namespace browser {

// The engine is made before any pane (and so any web process) exists, which
// the web-process sandbox requires; its web processes start now, while the
// window is built: first the process of the panes kept apart (the
// company's pages, which the window shows first), then the others'. Both
// now rather than the second later: a process started while the program is
// short of file descriptors ends the program (GLib aborts).
Engine::Engine(const Prompts& prompts) : web_(MakeWebEngine()) {
  memory_watch_.Start(web_.context.get());
  // The page scripts report to this engine's own state.
  WebKitUserContentManager* content = web_.content.get();
  part_signals_.push_back(InstallFrameScript(content, frame_reports_));
  part_signals_.push_back(InstallTypedTextScript(content, typed_pages_));
  history_keys_.Install(content);
  downloads_.Connect(web_.context.get());
  TellOfDamagedStores(prompts.notices, std::exchange(web_.damaged_stores_notice, {}));
  // The web processes' one chance to learn the accessibility bus.
  ShareTheWindowsAccessibilityBus();
  early_web_processes_.Start(ProcessGroup::kApart, web_.context.get(), web_.settings.get(),
                             web_.content.get());
  early_web_processes_.Start(ProcessGroup::kMain, web_.context.get(), web_.settings.get(),
                             web_.content.get());
  // A program ended by a signal leaves no web process behind either, nor
  // one killed outright.
  EndEngineProcessesOnSignals();
  HandWebProcessesToTheWatch();
}

Engine::~Engine() = default;

}  // namespace browser
