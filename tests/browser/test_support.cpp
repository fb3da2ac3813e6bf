/*
 * Gives the browser tests their surroundings: a Python web server run as a child process, a GTK
 * window that holds panes, clicks and scripts sent to a pane's page, and a look through /proc at
 * the engine's processes. A test puts panes into the window, loads addresses on the server, acts
 * on the page, then reads the server's log or the page to see what happened. Clicks and scripts
 * run the main loop while they wait, so other callbacks may run in between. Startup trouble and an
 * undrawn pane are thrown as std::runtime_error, whereas a script that fails or does not answer
 * yields empty text.
 */
#include "test_support.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "browser/processes/process_stat.h"
#include "browser/webkit_pane.h"

#ifndef FIXTURE_SERVER
#error "FIXTURE_SERVER must name tests/browser/fixtures/server.py"
#endif

namespace browser::testing {

// Replaces the main pane's OnNewWindow handler. The handler keeps a reference to `catcher`, which
// must therefore outlive its use; `also` runs first, before the new window has been given a pane.
void CatchPopups(Pane& main_pane, Pane& catcher, std::function<void(NewWindowArgs&)> also) {
  gtk_widget_hide(catcher.Host());  // its panel is never shown
  main_pane.OnNewWindow = [&catcher, also = std::move(also)](NewWindowArgs& a) {
    if (also) also(a);
    a.pane = catcher.EnsureEngine();
    catcher.SetEngineVisible(false);
  };
}

TestServer::TestServer() {
  // Set before argv, which borrows its characters. The microsecond clock in the name keeps servers
  // started one after another in the same home from sharing a log.
  log_path_ = TestHome() + "/server-" + std::to_string(g_get_monotonic_time()) + ".log";
  const gchar* argv[] = {"python3", FIXTURE_SERVER, log_path_.c_str(), nullptr};
  gint out_fd = -1;
  GError* error = nullptr;
  // The server ends with us even if a test aborts the process.
  GSpawnChildSetupFunc die_with_parent = [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); };
  // DO_NOT_REAP_CHILD: GLib forks the server directly (no intermediate), so
  // pid_ is the server itself; the destructor reaps it.
  if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                die_with_parent, nullptr, &pid_, nullptr, &out_fd, nullptr,
                                &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start the test server: " + message);
  }
  FILE* out = fdopen(out_fd, "r");
  char line[256];
  // Blocks until the server prints "ready" or closes its output. A line such as "port 8123" sets
  // port_ to 8123; if none came, port_ is still 0 and the check below throws.
  while (fgets(line, sizeof line, out)) {
    if (sscanf(line, "port %d", &port_) == 1) continue;
    if (std::string(line).rfind("ready", 0) == 0) break;
  }
  fclose(out);
  if (port_ == 0) throw std::runtime_error("the test server did not start");
}

TestServer::~TestServer() {
  // pid_ starts at -1, and kill() with -1 would signal every process this user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string TestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Reads the file afresh on each call, so later requests show up; a file that cannot be opened
// gives an empty list.
std::vector<std::string> TestServer::Log() const {
  std::vector<std::string> lines;
  std::ifstream in(log_path_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Matches only at the start of a line. The prefix "GET /page " with its closing space leaves out
// "GET /page?side".
std::vector<std::string> TestServer::LogStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (auto& line : Log())
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

PaneWindow::PaneWindow() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Our own reference, besides the one GTK holds on a toplevel, keeps window_ valid through
  // gtk_widget_destroy in the destructor until the unref there.
  g_object_ref_sink(window_);
  gtk_window_set_default_size(GTK_WINDOW(window_), 900, 650);
  layout_ = gtk_layout_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(window_), layout_);
  gtk_widget_show_all(window_);
}

PaneWindow::~PaneWindow() {
  gtk_widget_destroy(window_);
  g_object_unref(window_);
}

// The host must have no parent yet, as gtk_layout_put requires, so call this once per pane.
void PaneWindow::Put(Pane& pane, int x, int y, int width, int height) {
  gtk_layout_put(GTK_LAYOUT(layout_), pane.Host(), x, y);
  gtk_widget_set_size_request(pane.Host(), width, height);
  gtk_widget_show(pane.Host());
}

void ClickPane(Pane& pane, int x, int y) {
  GtkWidget* view = GTK_WIDGET(ViewOf(pane));
  if (!view || !RunUntil([&] { return gtk_widget_is_drawable(view); }, 10))
    throw std::runtime_error("the pane is not on screen");
  RunFor(0.2);  // placed and drawn
  // Into GTK's own event dispatch, as the X server's press and release
  // arrive (not through the shared X pointer: tests run side by side on
  // one display).
  GdkWindow* window = gtk_widget_get_window(view);
  GtkAllocation at;
  gtk_widget_get_allocation(view, &at);
  // A view without its own GdkWindow draws in its parent's, where event coordinates count from
  // that window's corner. With the view at x 610, a click at 5 is then sent as 615.
  const bool own_window = gtk_widget_get_has_window(view);
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // The event owns this reference: gdk_event_free drops it.
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = FALSE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x + (own_window ? 0 : at.x);
    event->button.y = y + (own_window ? 0 : at.y);
    event->button.button = 1;
    gdk_event_set_device(event, pointer);
    gtk_main_do_event(event);
    gdk_event_free(event);
    RunFor(0.05);
  }
  RunFor(0.3);
}

namespace {

// `text` stays empty for undefined, null, a script error or no answer, so callers cannot tell
// these apart.
struct ScriptResult {
  bool done = false;
  std::string text;
};

}  // namespace

static std::string Evaluate(Pane& pane, const std::string& script) {
  WebKitWebView* view = ViewOf(pane);
  if (!view) return {};
  // Shared with the engine's answer, which may come after the wait below
  // gave up (a page that does not answer), when this frame is gone.
  auto result = std::make_shared<ScriptResult>();
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* async, gpointer data) {
        // Takes over the heap-allocated shared_ptr passed as callback data and deletes it on
        // return; the result itself lives until its last holder lets go.
        std::unique_ptr<std::shared_ptr<ScriptResult>> kept(
            static_cast<std::shared_ptr<ScriptResult>*>(data));
        ScriptResult* result = kept->get();
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
        if (value) {
          if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            gchar* text = jsc_value_to_string(value);
            result->text = text ? text : "";
            g_free(text);
          }
          g_object_unref(value);
        } else if (error) {
          g_error_free(error);
        }
        result->done = true;
      },
      new std::shared_ptr<ScriptResult>(result));
  // Waits up to 20 seconds, scaled like the other waits; on a timeout the text is returned as it
  // stands, empty.
  RunUntil([&] { return result->done; }, 20);
  return result->text;
}

std::string PageTitle(Pane& pane) { return Evaluate(pane, "document.title"); }

// The closing "undefined" becomes the script's value, so whatever the script computed is not
// turned into text.
void RunScript(Pane& pane, const std::string& script) { Evaluate(pane, script + "; undefined"); }

// `expression` must be a single expression without a semicolon, since it becomes an argument.
// String() makes null come back as "null" instead of empty text.
std::string RunScriptValue(Pane& pane, const std::string& expression) {
  return Evaluate(pane, "String(" + expression + ")");
}

// Climbs parent by parent, at most 16 steps. A process that has exited, or whose chain reaches pid
// 1 without meeting us, does not count.
static bool DescendsFromUs(pid_t pid) {
  const pid_t us = getpid();
  for (int depth = 0; depth < 16 && pid > 1; ++depth) {
    ProcessStat stat;
    if (!ReadStat(pid, &stat)) return false;
    if (stat.parent == us) return true;
    pid = stat.parent;
  }
  return false;
}

// "WebKitWebProcess" has 16 characters, so the name is given here as the kernel cuts it, to 15.
std::vector<pid_t> WebProcesses() { return EngineProcesses("WebKitWebProces"); }

std::vector<pid_t> EngineProcesses(const std::string& name) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = atoi(entry->d_name);
    // atoi gives 0 for entries that are not processes, such as "meminfo".
    if (pid <= 0) continue;
    ProcessStat stat;
    // The kernel cuts command names to 15 characters.
    if (ReadStat(pid, &stat) && stat.name.rfind(name.substr(0, 15), 0) == 0 && DescendsFromUs(pid))
      found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// Starts with the name of `pid` itself and climbs. This process's name comes last when the climb
// reaches it, because the check follows the push.
std::vector<std::string> AncestorNames(pid_t pid) {
  std::vector<std::string> names;
  for (int depth = 0; depth < 16 && pid > 1; ++depth) {
    ProcessStat stat;
    if (!ReadStat(pid, &stat)) break;
    names.push_back(stat.name);
    if (pid == getpid()) break;
    pid = stat.parent;
  }
  return names;
}

// GLib follows $HOME, which the test main points at a temporary directory before the tests run.
std::string TestHome() { return g_get_home_dir(); }

}  // namespace browser::testing
