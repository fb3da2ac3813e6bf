// Helpers shared by the browser pane's tests: spinning the main loop, the
// fixture web server, a window to put panes in, and the engine's processes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/pane.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace browser {
WebKitWebView* ViewOf(Pane& pane);
}

namespace browser::testing {

// Runs the main loop until `done` holds; false if it did not within
// `seconds` (a safety net against a hang, not a measure of speed).
// Both waits here scale by VELMARO_TEST_TIME_SCALE (tests/common/time_scale.h).
bool RunUntil(const std::function<bool()>& done, double seconds = 30);
// Runs the main loop for a while (lets late events arrive).
void RunFor(double seconds);

// tests/browser/fixtures/server.py on a free port, stopped on destruction.
class TestServer {
 public:
  TestServer();
  ~TestServer();
  std::string Url(const std::string& path) const;
  // Lines of the request log: "<METHOD> <path?query> <body length> <body>".
  std::vector<std::string> Log() const;
  // The log lines that start with `prefix` (e.g. "GET /page").
  std::vector<std::string> LogStartingWith(const std::string& prefix) const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string log_path_;
};

// A shown top-level window holding panes, as the main window does.
class PaneWindow {
 public:
  PaneWindow();
  ~PaneWindow();
  // Puts `pane`'s host into the window at (x, y) with the given size.
  void Put(Pane& pane, int x, int y, int width, int height);
  GtkWidget* window() const { return window_; }

 private:
  GtkWidget* window_;
  GtkWidget* layout_;
};

// The view a WebKit pane hosts now (null before its engine exists): the
// engine's own accessor (browser/webkit_pane.h).
using browser::ViewOf;
// The title of the page the pane shows, read through the page's script.
std::string PageTitle(Pane& pane);
// Clicks the pane's page at (x, y) of its view, as the user's pointer does.
void ClickPane(Pane& pane, int x = 5, int y = 5);
// Runs `script` in the pane's page and waits for it to finish.
void RunScript(Pane& pane, const std::string& script);
// Runs `expression` in the pane's page and returns its value as text.
std::string RunScriptValue(Pane& pane, const std::string& expression);

// Web processes started by this test process (WebKitWebProcess descendants).
std::vector<pid_t> WebProcesses();
// Processes of the engine started by this test process whose command name
// starts with `name` ("WebKitNetworkProcess", ...).
std::vector<pid_t> EngineProcesses(const std::string& name);
// The process ids from the root of this process down to `pid`, each one's
// command name ("bwrap", "WebKitWebProcess", ...).
std::vector<std::string> AncestorNames(pid_t pid);

// The directory given to this test process as its home (temporary).
std::string TestHome();

}  // namespace browser::testing
