// The browser pane: one embedded web view as the main window sees it.
//
// TForm1 talks to a pane only through this interface. Two engines implement
// it: the WebKitGTK engine used by the program, and a scripted engine used by
// the tests, which records every request and raises events on command. The
// public operations check what every engine must refuse, once, here, and
// then call the engine's ...Impl; the engines raise the events through
// Raise. One typed test suite (tests/browser/pane_contract_test.cpp) holds
// both engines to the same behaviour.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "browser/address.h"
#include "browser/pane_keys.h"

typedef struct _GtkWidget GtkWidget;

namespace browser {

// Raised when the engine refuses a request (no history entry, no page to
// reload, an address it will not open).
class BrowserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Pane;

// Every member has its own initializer, so that designated initializers
// may name only the members they set.
struct BeforeNavigateArgs {
  std::string url = {};           // the address about to be opened
  bool top_level = true;          // false when a frame inside the page navigates
  std::string target_frame = {};  // the frame's name, empty for the top page
  std::string method = "GET";
  std::string post_data = {};  // the request body, if any
  std::string headers = {};    // extra request headers, "Name: value\r\n" each
  bool cancel = false;         // in/out: set to stop this navigation
};

struct NewWindowArgs {
  std::string url = {};  // the address the new window asks for (may be empty)
  Pane* pane = nullptr;  // out: the pane that shall host the new window
  bool cancel = false;   // in/out: set to refuse the new window outright
};

// The pane's events, each declared once here: X(the pane's member, the name
// under which the form's web-browser control passes it on and a layout binds
// it, the arguments its handlers take). The engines raise them on the
// user-interface thread, from inside their own signals (see Raise).
#define BROWSER_PANE_EVENTS(X)                                                  \
  /* A navigation of the top page or of one of its frames is about to start     \
     (a new window's raises OnNewWindow instead); a handler may cancel it. */   \
  X(OnBeforeNavigate, OnBeforeNavigate2, browser::BeforeNavigateArgs&)          \
  /* The top page began to load (frames raise no load events). */               \
  X(OnLoadBegin, OnDownloadBegin)                                               \
  /* The top page has loaded. */                                                \
  X(OnLoadComplete, OnDownloadComplete)                                         \
  /* The top page could not be loaded (no connection, server not found, ...);   \
     raised in place of OnLoadComplete for that load. */                        \
  X(OnLoadError, OnNavigateError)                                               \
  /* A page asks for a new window. A handler may hand back the pane that shall  \
     host it, or refuse it; with neither, the engine's default applies. */      \
  X(OnNewWindow, OnNewWindow2, browser::NewWindowArgs&)                         \
  /* A short line for the status line about what the pane did outside the       \
     program (a new window's page handed to the user's browser). */             \
  X(OnStatusNote, OnStatusNote, const std::string&)                             \
  /* The title of the page shown changed (it may come after OnLoadComplete). */ \
  X(OnTitleChange, OnTitleChange, const std::string&)

class Pane {
 public:
  virtual ~Pane() = default;
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  // Opens an address: a plain GET with no post data and no extra headers.
  // Throws BrowserError for an address no engine can open (IsOpenableAddress).
  void Navigate(const std::string& address) {
    if (!IsOpenableAddress(address)) throw BrowserError("无法打开此地址：" + address);
    NavigateImpl(address);
  }
  // Throw BrowserError when there is no page to go to or to reload.
  void GoBack() {
    if (!CanGoBackImpl()) throw BrowserError("没有可以后退的网页");
    GoBackImpl();
  }
  void GoForward() {
    if (!CanGoForwardImpl()) throw BrowserError("没有可以前进的网页");
    GoForwardImpl();
  }
  void Refresh() {
    if (Location().empty()) throw BrowserError("没有可以刷新的网页");
    RefreshImpl();
  }

  // Creates the pane's engine if that has not happened yet, even while the
  // pane is hidden, and returns the pane: the one to hand a new window to.
  Pane* EnsureEngine() { return EnsureEngineImpl(); }

  // Gives the keyboard focus to the pane's page (making the engine if need
  // be), as a click into it does: keys, typing and a screen reader's focus
  // go to that page from now on.
  void Focus() { FocusImpl(); }

  // The engine's own visibility (not the pane's visibility on screen).
  void SetEngineVisible(bool visible) { SetEngineVisibleImpl(visible); }

  // Silences every page the pane shows from now on (and those it shows later).
  void SetMuted(bool muted) { SetMutedImpl(muted); }

  // Drops the downloads that the pane's pages ask for with a plain GET,
  // because another pane asks for the same address and saves the file (the
  // pop-up catcher: the main pane repeats its requests). Others are kept.
  void SetDropsPlainDownloads(bool drops) { SetDropsPlainDownloadsImpl(drops); }

  // The pane's host window: every widget the engine makes is a descendant of
  // it. It exists from construction on and is placed by the form.
  GtkWidget* Host() const { return HostImpl(); }

  // The address of the page currently shown, empty before the first load.
  // While the pane shows its page for a failed load, the failed address.
  std::string Location() const { return LocationImpl(); }
  // The title of the page shown, empty while it has none.
  std::string Title() const { return TitleImpl(); }

  // A key press that no widget took, the page's own handlers included (a
  // key the page handles and cancels never gets here). Runs the pane's
  // command for it (see pane_keys.h) and returns true; other keys: false.
  bool TakeKey(const KeyStroke& key) {
    const std::optional<PaneCommand> command = CommandForKey(key);
    if (!command) return false;
    RunCommand(*command);
    return true;
  }
  // Runs one of the pane's browser commands. Commands that cannot apply
  // now (no history entry, no page, nothing to find) do nothing.
  void RunCommand(PaneCommand command) { RunCommandImpl(command); }

  // While the pane shows its page for a failed load, it loads the address
  // again by itself: after 5 s, then twice as long each time up to 5 min,
  // and at once when the system reports the network back. Off by default
  // (a pane whose page the user can open again).
  void SetRetriesFailedLoads(bool retries) { SetRetriesFailedLoadsImpl(retries); }

  // The pane shows another website's pages than the panes not kept apart:
  // its pages run apart from theirs (with the engine's, in a web process
  // shared only with the other panes kept apart), so that nothing they do,
  // crash, hang or eat memory, stops or slows the others. Set before the
  // pane's engine is made; off by default.
  void SetKeptApart(bool apart) { SetKeptApartImpl(apart); }

  // The events (BROWSER_PANE_EVENTS above).
#define BROWSER_PANE_EVENT(member, form_name, ...) std::function<void(__VA_ARGS__)> member;
  BROWSER_PANE_EVENTS(BROWSER_PANE_EVENT)
#undef BROWSER_PANE_EVENT

 protected:
  Pane() = default;

  // Raises one of the events, if it has a handler. The engines call
  // this from inside their own signals, which an exception must not unwind:
  // handlers catch their own errors (the platform binds every handler under
  // its guard), and one that does not ends the program here.
  template <typename Event, typename... Args>
  static void Raise(const Event& event, Args&... args) noexcept {
    if (event) event(args...);
  }

 private:
  virtual void NavigateImpl(const std::string& address) = 0;
  virtual bool CanGoBackImpl() const = 0;
  virtual bool CanGoForwardImpl() const = 0;
  virtual void GoBackImpl() = 0;
  virtual void GoForwardImpl() = 0;
  virtual void RefreshImpl() = 0;
  virtual Pane* EnsureEngineImpl() = 0;
  virtual void FocusImpl() = 0;
  virtual void SetEngineVisibleImpl(bool visible) = 0;
  virtual void SetMutedImpl(bool muted) = 0;
  virtual void SetDropsPlainDownloadsImpl(bool drops) = 0;
  virtual GtkWidget* HostImpl() const = 0;
  virtual std::string LocationImpl() const = 0;
  virtual std::string TitleImpl() const = 0;
  virtual void RunCommandImpl(PaneCommand command) = 0;
  virtual void SetRetriesFailedLoadsImpl(bool retries) = 0;
  virtual void SetKeptApartImpl(bool apart) = 0;
};

// Makes the panes of a window; the program uses WebKit, tests the scripted engine.
class PaneFactory {
 public:
  virtual ~PaneFactory() = default;
  // `name` is the pane's layout name ("w", "w2", ...); engines may use it for
  // diagnostics only.
  virtual std::unique_ptr<Pane> Create(const std::string& name) = 0;
};

}  // namespace browser
