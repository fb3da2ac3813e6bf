// Addresses a pane does not show: mail and telephone addresses, which the
// desktop's own programs take, and every other scheme the engine cannot
// load (ssh:, smb:, ftp:, a program's own scheme, ...).
#pragma once

#include <string>

namespace browser {

enum class OutsideKind {
  kShown,    // a pane shows it (the web, about:, data:, blob:; file: is refused apart)
  kDesktop,  // mailto: and tel:, handed to the desktop after the user's click
  kRefused,  // anything else
};

OutsideKind KindOfAddress(const std::string& uri);

// The line a pane shows for an address it does not show: `launched` when the
// desktop took it, `clicked` when the user asked for it; `error` is the
// system's reason when the desktop could not take it.
std::string OutsideAddressLine(const std::string& uri, bool clicked, bool launched,
                               const std::string& error = {});

}  // namespace browser
