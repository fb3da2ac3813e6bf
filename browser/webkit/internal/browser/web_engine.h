// The one web engine all panes share: a web context with persistent website
// data, one settings object and one content manager. Made on first use and
// kept for the life of the process.
#pragma once

#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace browser {

struct WebEngine {
  WebKitWebContext* context;
  WebKitSettings* settings;
  WebKitUserContentManager* content;
  std::string data_folder;   // cookies, local storage, ...
  std::string cache_folder;  // the HTTP cache
};

// Creates the engine on first call (before any web process starts).
const WebEngine& SharedWebEngine();

// The folders the engine keeps its data in, named after the program under
// the user's data and cache directories.
std::string EngineDataFolder();
std::string EngineCacheFolder();

}  // namespace browser
