// Programs outside this one that an address is handed to (prompts.h).
#pragma once

#include <functional>
#include <string>

#include "browser/prompts/browser_launch.h"

namespace browser {

class ExternalOpener {
 public:
  virtual ~ExternalOpener() = default;
  // Starts the user's own web browser for a web address. Once it started,
  // `taken` runs later when it is known to work, or `failed` when it ends
  // with a failure before that (browser_launch.h).
  virtual BrowserLaunch OpenInBrowser(const std::string& uri, BrowserTaken taken,
                                      BrowserFailed failed) = 0;
  // Hands `uri` (a mailto: or tel: address, ...) to the desktop's program
  // for its scheme without waiting on it; `done` says whether one took it,
  // with the system's reason when none did.
  virtual void OpenWithHandler(
      const std::string& uri,
      std::function<void(bool launched, const std::string& error)> done) = 0;
  // Opens a file or folder `uri` with the desktop's default application;
  // false and `error` when none did.
  virtual bool OpenWithDefault(const std::string& uri, std::string* error) = 0;
};

}  // namespace browser
