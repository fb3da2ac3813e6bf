// Starts the desktop's default web browser for an address and keeps an eye
// on it for its first seconds: a browser that is set as the default but
// cannot start exits at once with a failure, which a plain launch would take
// for success.
#pragma once

#include <functional>
#include <string>

namespace browser {

struct BrowserLaunch {
  bool started = false;
  std::string browser;  // the browser's display name, when one was found
  std::string error;    // the system's words, when it did not start
};

// `failed` runs later, from the main loop, when the started browser ends
// with a failure within its first seconds; it gets the browser's name and
// the system's words.
using BrowserFailed = std::function<void(const std::string& browser, const std::string& error)>;
BrowserLaunch LaunchBrowser(const std::string& uri, BrowserFailed failed);

}  // namespace browser
