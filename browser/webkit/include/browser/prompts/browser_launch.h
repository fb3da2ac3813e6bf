// Starts the desktop's default web browser for an address and keeps an eye
// on it for its first seconds: a browser that is set as the default but
// cannot start exits at once with a failure, which a plain launch would take
// for success. It counts as having taken the address once it is known to
// work: it ended successfully (it handed the address to one already
// running), or it is still running after kBrowserKnownToWork.
#pragma once

#include <functional>
#include <string>

namespace browser {

struct BrowserLaunch {
  bool started = false;
  std::string browser;  // the browser's display name, when one was found
  std::string error;    // the system's words, when it did not start
};

inline constexpr int kBrowserKnownToWorkMs = 3000;

// When `started` is true, exactly one of these runs later, from the main
// loop: `taken` once the browser is known to work, or `failed` when it
// ends with a failure before that, with the browser's name and the
// system's words.
using BrowserTaken = std::function<void(const std::string& browser)>;
using BrowserFailed = std::function<void(const std::string& browser, const std::string& error)>;
BrowserLaunch LaunchBrowser(const std::string& uri, BrowserTaken taken, BrowserFailed failed);

}  // namespace browser
