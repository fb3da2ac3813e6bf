// The web engine of one pane factory: a web context with persistent website
// data, one settings object and one content manager, shared by every view
// the factory's panes make. Owned by the factory's Engine (engine.h).
#pragma once

#include <string>

#include "support/gobject_ref.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace browser {

struct WebEngine {
  support::GRef<WebKitWebContext> context;
  support::GRef<WebKitSettings> settings;
  support::GRef<WebKitUserContentManager> content;
  std::string data_folder;   // cookies, local storage, ...
  std::string cache_folder;  // the HTTP cache
  // What the user is told of stores found damaged and set aside as it was
  // made; empty for none.
  std::string damaged_stores_notice;
};

// Makes a web engine on the program's folders; before any of its web
// processes starts (the sandbox is set on the context).
WebEngine MakeWebEngine();

// The folders the engine keeps its data in, named after the program under
// the user's data and cache directories.
std::string EngineDataFolder();
std::string EngineCacheFolder();

}  // namespace browser
