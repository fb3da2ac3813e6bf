// The page a pane shows when its page stopped (the engine's web process
// ended) and reloading it right away is not wise.
#pragma once

#include <string>

namespace browser {

// Why the web process behind the page ended.
enum class StopCause {
  kEnded,       // it crashed or was killed
  kStalled,     // its script did not let it answer; the program ended it
  kOutOfMemory  // it went beyond the memory limit (memory_limit.h)
};

// HTML for a short Chinese notice with a link that reloads `address`.
std::string StoppedPageHtml(const std::string& address, StopCause cause = StopCause::kEnded);

}  // namespace browser
