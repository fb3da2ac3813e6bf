// One WebKit engine: the web context its panes' views share and what the
// engine keeps across its panes. The pane factory makes it
// (webkit_pane_factory.h) and hands it to every pane it makes, each of
// which holds it, so that it outlives them all; a test makes a fresh one
// with each factory.
#pragma once

#include <memory>
#include <vector>

#include "browser/dialogs/script_dialogs.h"
#include "browser/downloads/downloads.h"
#include "browser/navigation/history_keys.h"
#include "browser/navigation/request_order.h"
#include "browser/page_scripts/frame_script.h"
#include "browser/page_scripts/typed_text.h"
#include "browser/pane_registry.h"
#include "browser/processes/early_web_process.h"
#include "browser/processes/memory_watch.h"
#include "browser/prompts.h"
#include "browser/prompts/external_launch.h"
#include "browser/stall_figures.h"
#include "browser/web_engine.h"
#include "support/gobject_ref.h"

namespace browser {

class Engine {
 public:
  // Makes the web context and starts its web processes; the engine tells
  // of damaged stores through `prompts`.
  explicit Engine(const Prompts& prompts);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const WebEngine& web() const { return web_; }

  // What the engine's parts keep across its panes.
  RequestOrder& request_order() { return request_order_; }
  FrameReports& frame_reports() { return frame_reports_; }
  TypedPages& typed_pages() { return typed_pages_; }
  HistoryKeys& history_keys() { return history_keys_; }
  Downloads& downloads() { return downloads_; }
  const BrowserFailureBox& browser_failure_box() const { return browser_failure_box_; }
  ScriptDialogs& script_dialogs() { return script_dialogs_; }
  EarlyWebProcesses& early_web_processes() { return early_web_processes_; }
  MemoryWatch& memory_watch() { return memory_watch_; }

  // What its panes keep across one another.
  PaneRegistry& panes() { return panes_; }
  StallFigures& stall_figures() { return stall_figures_; }

 private:
  // The parts' state: made before the web context and gone after it, so
  // that no signal of the engine reaches it half made or gone.
  RequestOrder request_order_;
  FrameReports frame_reports_;
  TypedPages typed_pages_;
  HistoryKeys history_keys_;
  Downloads downloads_;
  BrowserFailureBox browser_failure_box_;
  ScriptDialogs script_dialogs_;
  EarlyWebProcesses early_web_processes_;  // its views hold the context of their own
  MemoryWatch memory_watch_;
  std::vector<support::SignalConnection> part_signals_;

  WebEngine web_;

  PaneRegistry panes_;
  StallFigures stall_figures_;
};

}  // namespace browser
