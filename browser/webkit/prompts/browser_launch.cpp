#include "browser/prompts/browser_launch.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>
#include <utility>

#include "browser/prompts/launch_context.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// What became of one started browser: told once, whichever comes first of
// its end and the time after which it is known to work.
struct Watch {
  BrowserTaken taken;
  BrowserFailed failed;
  std::string browser;
  bool told = false;
  unsigned timer = 0;

  void Taken() {
    if (std::exchange(told, true)) return;
    if (taken) taken(browser);
  }
  void Failed(const std::string& error) {
    if (std::exchange(told, true)) return;
    if (failed) failed(browser, error);
  }
};

struct Spawning {
  std::shared_ptr<Watch> watch;
  bool spawned = false;
};

void OnExited(GPid pid, gint status, gpointer data) {
  auto* watch = static_cast<std::shared_ptr<Watch>*>(data);
  g_spawn_close_pid(pid);
  if ((*watch)->timer) g_source_remove(std::exchange((*watch)->timer, 0u));
  support::GErrorPtr error;
  // Ended successfully: it handed the address to a browser already running.
  if (g_spawn_check_wait_status(status, error.out()))
    (*watch)->Taken();
  else
    (*watch)->Failed(error.message() ? error.message() : "");
}

void OnSpawned(GDesktopAppInfo*, GPid pid, gpointer data) {
  auto* spawning = static_cast<Spawning*>(data);
  spawning->spawned = true;
  auto watch = spawning->watch;
  watch->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kBrowserKnownToWorkMs,
      +[](gpointer data) {
        auto& watch = *static_cast<std::shared_ptr<Watch>*>(data);
        watch->timer = 0;
        watch->Taken();  // still running: it works
        return gboolean(G_SOURCE_REMOVE);
      },
      new std::shared_ptr<Watch>(watch),
      +[](gpointer data) { delete static_cast<std::shared_ptr<Watch>*>(data); });
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, pid, OnExited, new std::shared_ptr<Watch>(watch),
      +[](gpointer data) { delete static_cast<std::shared_ptr<Watch>*>(data); });
}

// Runs `watch`'s Taken from the main loop: the launch itself said so.
void TakenLater(std::shared_ptr<Watch> watch) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) {
        (*static_cast<std::shared_ptr<Watch>*>(data))->Taken();
        return gboolean(G_SOURCE_REMOVE);
      },
      new std::shared_ptr<Watch>(std::move(watch)),
      +[](gpointer data) { delete static_cast<std::shared_ptr<Watch>*>(data); });
}

}  // namespace

BrowserLaunch LaunchBrowser(const std::string& uri, BrowserTaken taken, BrowserFailed failed) {
  BrowserLaunch launch;
  support::GChars scheme(g_uri_parse_scheme(uri.c_str()));
  auto app = support::GRef<GAppInfo>::Adopt(
      scheme ? g_app_info_get_default_for_uri_scheme(scheme.get()) : nullptr);
  if (!app) {
    launch.error = std::string("no application is registered for ") +
                   (scheme ? scheme.get() : "this") + " addresses";
    return launch;
  }
  launch.browser = g_app_info_get_display_name(app.get());
  auto watch = std::make_shared<Watch>(Watch{std::move(taken), std::move(failed), launch.browser});
  support::GErrorPtr error;
  GList uris = {const_cast<char*>(uri.c_str()), nullptr, nullptr};
  // The browser gets the desktop's environment, not the program's own settings.
  auto context = OtherProgramLaunchContext();
  Spawning spawning{watch};
  if (G_IS_DESKTOP_APP_INFO(app.get())) {
    // Not reaped by GLib, so that its exit status reaches us.
    launch.started = g_desktop_app_info_launch_uris_as_manager(
        G_DESKTOP_APP_INFO(app.get()), &uris, context.get(),
        GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, OnSpawned,
        &spawning, error.out());
  } else {
    launch.started = g_app_info_launch_uris(app.get(), &uris, context.get(), error.out());
  }
  if (!launch.started) {
    launch.error = error.message();
    return launch;
  }
  // Started by way of the session bus (no process of ours to watch): the
  // bus's answer was its word that it took the address.
  if (!spawning.spawned) TakenLater(watch);
  return launch;
}

}  // namespace browser
