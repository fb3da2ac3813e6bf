#include "browser/web_engine.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include "browser/processes/damaged_stores.h"
#include "browser/processes/memory_limit.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

constexpr const char* kFolderName = "velmaro";

// Our own folder under `base`, made if missing.
std::string MakeOwnFolderIn(const gchar* base) {
  support::GChars path(g_build_filename(base, kFolderName, nullptr));
  g_mkdir_with_parents(path.get(), 0700);
  return path.get();
}

support::GRef<WebKitSettings> MakeSettings() {
  auto settings = support::GRef<WebKitSettings>::Adopt(webkit_settings_new());
  g_object_set(settings.get(), "enable-developer-extras", FALSE, "allow-file-access-from-file-urls",
               FALSE, "allow-universal-access-from-file-urls", FALSE,
               // No GPU on the machines we run on: compositing in software
               // costs far more memory and CPU than it saves.
               "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
               // Pages of the portal open pop-ups on load; the main window
               // catches every pop-up into the main pane.
               "javascript-can-open-windows-automatically", TRUE,
               "enable-write-console-messages-to-stdout", FALSE, nullptr);
  return settings;
}

}  // namespace

WebEngine MakeWebEngine() {
  WebEngine engine;
  engine.data_folder = EngineDataFolder();
  engine.cache_folder = EngineCacheFolder();
  // A store the engine cannot read is kept aside and made afresh.
  engine.damaged_stores_notice = RepairEngineStores(engine.data_folder, engine.cache_folder);

  support::GRef<WebKitWebsiteDataManager> data =
      support::GRef<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new(
          "base-data-directory", engine.data_folder.c_str(), "base-cache-directory",
          engine.cache_folder.c_str(), nullptr));
  // A certificate the engine cannot verify ends the load; no exception is
  // ever made for it.
  webkit_website_data_manager_set_tls_errors_policy(data.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);

  // Every web process is held to the program's memory limit.
  WebKitMemoryPressureSettings* memory = MakeWebProcessMemorySettings();
  engine.context = support::GRef<WebKitWebContext>::Adopt(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(),
                                      "memory-pressure-settings", memory, nullptr)));
  webkit_memory_pressure_settings_free(memory);
  // Must come before the first web process starts; WebKit wraps each web
  // process in bubblewrap (and D-Bus access in xdg-dbus-proxy when a
  // session bus exists).
  webkit_web_context_set_sandbox_enabled(engine.context.get(), TRUE);

  // WebKit keeps cookies in memory unless it is given a store.
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data.get());
  support::GChars cookie_file(
      g_build_filename(engine.data_folder.c_str(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file.get(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);

  engine.settings = MakeSettings();
  engine.content =
      support::GRef<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
  return engine;
}

std::string EngineDataFolder() { return MakeOwnFolderIn(g_get_user_data_dir()); }
std::string EngineCacheFolder() { return MakeOwnFolderIn(g_get_user_cache_dir()); }

}  // namespace browser
