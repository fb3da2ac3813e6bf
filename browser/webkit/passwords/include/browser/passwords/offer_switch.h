// The machine's switch for the offer to remember passwords, for shared
// classroom machines: a key file the package ships (a configuration file,
// kept across upgrades) with the offer on.
//
//   [passwords]
//   offer=false
//
// switches the offer off for every user of the machine. Passwords already
// saved are still filled in and can be forgotten.
#pragma once

#include <string>

namespace browser {

struct OfferSwitch {
  bool offer = true;
  // Why the file was not taken as it stands (unreadable, a value that is
  // no boolean: the offer is then off), for the log; empty when it was, or
  // when there is none.
  std::string problem;
};

// Reads the switch from `path`. No file means the offer is on, as shipped.
OfferSwitch ReadOfferSwitch(const std::string& path);

}  // namespace browser
