// The browser pane: one embedded web view as the main window sees it.
//
// TForm1 talks to a pane only through this interface. Two engines implement
// it: the WebKitGTK engine used by the program, and a scripted engine used by
// the tests, which records every request and raises events on command.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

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

struct BeforeNavigateArgs {
  std::string url;           // the address about to be opened
  bool top_level = true;     // false when a frame inside the page navigates
  std::string target_frame;  // the frame's name, empty for the top page
  std::string method = "GET";
  std::string post_data;     // the request body, if any
  std::string headers;       // extra request headers, "Name: value\r\n" each
  bool cancel = false;       // in/out: set to stop this navigation
};

struct NewWindowArgs {
  std::string url;         // the address the new window asks for (may be empty)
  Pane* browser = nullptr; // out: the pane that shall host the new window
  bool cancel = false;     // in/out: set to refuse the new window outright
};

class Pane {
 public:
  virtual ~Pane() = default;
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  // Opens an address: a plain GET with no post data and no extra headers.
  virtual void Navigate(const std::string& address) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Refresh() = 0;

  // The automation object of the pane's engine. Asking for it creates the
  // engine if that has not happened yet, even while the pane is hidden.
  virtual Pane* Application() = 0;

  // The engine's own Visible property (not the pane's visibility on screen).
  virtual void PutVisible(bool visible) = 0;
  virtual bool EngineVisible() const = 0;

  // Silences every page the pane shows from now on (and those it shows later).
  virtual void SetMuted(bool muted) = 0;

  // Drops the downloads that the pane's pages ask for with a plain GET,
  // because another pane asks for the same address and saves the file (the
  // pop-up catcher: the main pane repeats its requests). Others are kept.
  virtual void SetDropsPlainDownloads(bool drops) = 0;

  // The pane's host window: every widget the engine makes is a descendant of
  // it. It exists from construction on and is placed by the form.
  virtual GtkWidget* Host() const = 0;

  // The address of the page currently shown, empty before the first load.
  // While the pane shows its page for a failed load, the failed address.
  virtual std::string Location() const = 0;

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
  virtual void RunCommand(PaneCommand command) = 0;

  // While the pane shows its page for a failed load, it loads the address
  // again by itself: after 5 s, then twice as long each time up to 5 min,
  // and at once when the system reports the network back. Off by default
  // (a pane whose page the user can open again).
  virtual void SetRetriesFailedLoads(bool retries) = 0;

  std::function<void(BeforeNavigateArgs&)> OnBeforeNavigate2;
  std::function<void()> OnDownloadBegin;
  std::function<void()> OnDownloadComplete;
  std::function<void(NewWindowArgs&)> OnNewWindow2;
  // The top page could not be loaded (no connection, server not found, ...);
  // raised in place of OnDownloadComplete for that load.
  std::function<void()> OnNavigateError;

 protected:
  Pane() = default;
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
