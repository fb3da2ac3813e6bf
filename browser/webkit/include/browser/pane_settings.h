// What the program sets of its panes' behaviour, handed to the pane factory
// beside the prompts (webkit_pane_factory.h).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace browser {

struct PaneSettings {
  // How long a running download may go without receiving any data before
  // it fails as a broken connection would.
  std::chrono::milliseconds download_stall_limit = std::chrono::seconds(60);
  // A pane that retries failed loads (pane.h) and whose page ended with
  // its web process (a crash) loads it again after each of these waits in
  // turn, while it ends again; then no more: its page's reload link stays.
  std::vector<std::chrono::milliseconds> retries_after_end = {
      std::chrono::seconds(6), std::chrono::seconds(30), std::chrono::minutes(2)};

  // The portal's log-in page, whose password the pane named `login_pane`
  // offers to remember in the desktop's secret store and fills in again
  // (empty: no pane does).
  std::string login_page = {};
  std::string login_pane = {};
  // The machine's switch for that offer (passwords/offer_switch.h).
  std::string password_offer_switch = "/etc/velmaro/passwords.conf";
};

}  // namespace browser
