// Which pages hold what the user typed, known before a page can stop
// answering (a page spinning in a script runs no script of ours): a small
// script in every top page reports the first input into a form field or an
// editable element since the page loaded, and a leave guard (a
// beforeunload handler) once the page sets one. Ending a web process that
// does not answer loses these; the pane asks the user first.
#pragma once

#include <set>
#include <string>

#include "support/gobject_ref.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace browser {

class TypedPages;

// Installs the scripts and their message handler into `manager`; the
// reports arrive in `pages`, which the returned connection must not outlive.
support::SignalConnection InstallTypedTextScript(WebKitUserContentManager* manager,
                                                 TypedPages& pages);

// One per engine, keyed by the top page's address (the engine's messages do
// not say which view sent them).
class TypedPages {
 public:
  // True when the page shown at `address` has typed text or a leave guard.
  bool Holds(const std::string& address) const { return holding_.count(address) > 0; }

  // For the message handler: a fresh page at `address` holds nothing yet;
  // the page at `address` now holds something.
  void Loaded(const std::string& address) { holding_.erase(address); }
  void Holding(const std::string& address);

 private:
  static constexpr std::size_t kMaxPages = 64;
  std::set<std::string> holding_;
};

}  // namespace browser
