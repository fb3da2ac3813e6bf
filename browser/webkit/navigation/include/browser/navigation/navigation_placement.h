// Deciding which frame a navigation is for.
//
// WebKitGTK's navigation decision does not say whether the top page or a
// frame navigates. We know it for the navigations we start ourselves and for
// the first one of a new (pop-up) view; a redirect belongs to the top page
// exactly while the top page's load is provisional; for the rest the reports
// of our frame script decide (see frame_script.h). What they cannot tell --
// a page's own script changing an address -- is taken as the top page's,
// unless the request came from a document shown in a frame.
#pragma once

#include <optional>
#include <string>

#include "browser/page_scripts/frame_script.h"

namespace browser {

struct NavigationFacts {
  bool our_request = false;    // Navigate/GoBack/GoForward/Refresh of the pane
  bool first_of_view = false;  // the view's first navigation (a pop-up's page)
  bool redirect = false;
  bool top_load_provisional = false;  // between the top page's load start and commit
  std::optional<NavigationIntent> intent = std::nullopt;    // a click or submit that led here
  std::optional<std::string> frame_element = std::nullopt;  // name of a frame element with this src
  bool from_frame_document = false;  // the Referer is a document shown in a frame
  bool reports_flushed = false;      // every report sent before this decision is in
};

struct Placement {
  bool known = false;  // false: ask the page for its pending reports first
  bool top_level = true;
  std::string frame_name;
};

Placement PlaceNavigation(const NavigationFacts& facts);

}  // namespace browser
