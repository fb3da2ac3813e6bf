// One WebKit engine: the web context its panes' views share and what the
// engine keeps across its panes. The pane factory makes it
// (webkit_pane_factory.h) and hands it to every pane it makes, each of
// which holds it, so that it outlives them all; a test makes a fresh one
// with each factory.
#pragma once

#include <memory>

#include "browser/pane_registry.h"
#include "browser/prompts.h"
#include "browser/stall_figures.h"
#include "browser/web_engine.h"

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

  // What its panes keep across one another.
  PaneRegistry& panes() { return panes_; }
  StallFigures& stall_figures() { return stall_figures_; }

 private:
  WebEngine web_;

  PaneRegistry panes_;
  StallFigures stall_figures_;
};

}  // namespace browser
