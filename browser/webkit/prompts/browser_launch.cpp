#include "browser/prompts/browser_launch.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>
#include <utility>

#include "browser/prompts/launch_context.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// A browser that hands the address to one already running exits at once
// too, but successfully; only a failure this early counts as not started.
constexpr gint64 kStartWindowUs = 10 * G_USEC_PER_SEC;

struct Watch {
  BrowserFailed failed;
  std::string browser;
  gint64 started_at = 0;
};

struct Spawning {
  const BrowserFailed& failed;
  const std::string& browser;
};

void OnExited(GPid pid, gint status, gpointer data) {
  std::unique_ptr<Watch> watch(static_cast<Watch*>(data));
  g_spawn_close_pid(pid);
  support::GErrorPtr error;
  if (g_spawn_check_wait_status(status, error.out())) return;
  if (g_get_monotonic_time() - watch->started_at > kStartWindowUs) return;
  if (watch->failed) watch->failed(watch->browser, error.message());
}

void OnSpawned(GDesktopAppInfo*, GPid pid, gpointer data) {
  auto* spawning = static_cast<Spawning*>(data);
  g_child_watch_add(pid, OnExited,
                    new Watch{spawning->failed, spawning->browser, g_get_monotonic_time()});
}

}  // namespace

BrowserLaunch LaunchBrowser(const std::string& uri, BrowserFailed failed) {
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
  support::GErrorPtr error;
  GList uris = {const_cast<char*>(uri.c_str()), nullptr, nullptr};
  // The browser gets the desktop's environment, not the program's own settings.
  auto context = OtherProgramLaunchContext();
  if (G_IS_DESKTOP_APP_INFO(app.get())) {
    // Not reaped by GLib, so that its exit status reaches us.
    Spawning spawning{failed, launch.browser};
    launch.started = g_desktop_app_info_launch_uris_as_manager(
        G_DESKTOP_APP_INFO(app.get()), &uris, context.get(),
        GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, OnSpawned,
        &spawning, error.out());
  } else {
    launch.started = g_app_info_launch_uris(app.get(), &uris, context.get(), error.out());
  }
  if (!launch.started) launch.error = error.message();
  return launch;
}

}  // namespace browser
