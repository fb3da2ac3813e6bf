// The page a pane shows when its page stopped (the engine's web process
// ended) and reloading it right away is not wise.
#pragma once

#include <string>

namespace browser {

// HTML for a short Chinese notice with a link that reloads `address`.
std::string StoppedPageHtml(const std::string& address);

}  // namespace browser
