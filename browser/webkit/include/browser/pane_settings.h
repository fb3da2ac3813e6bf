// What the program sets of its panes' behaviour, handed to the pane factory
// beside the prompts (webkit_pane_factory.h).
#pragma once

#include <chrono>

namespace browser {

struct PaneSettings {
  // How long a running download may go without receiving any data before
  // it fails as a broken connection would.
  std::chrono::milliseconds download_stall_limit = std::chrono::seconds(60);
};

}  // namespace browser
