#include "browser/navigation/navigation_placement.h"

namespace browser {

Placement PlaceNavigation(const NavigationFacts& f) {
  auto top = [] { return Placement{true, true, {}}; };
  auto frame = [](std::string name) { return Placement{true, false, std::move(name)}; };

  if (f.our_request || f.first_of_view) return top();
  // A redirect of the top page happens before its new page commits; any
  // other redirect is a frame's.
  if (f.redirect) return f.top_load_provisional ? top() : frame({});
  if (f.intent && !f.intent->new_window)
    return f.intent->top_level ? top() : frame(f.intent->frame_name);
  if (f.frame_element) return frame(*f.frame_element);
  // A frame element inserted a moment ago is reported just after the
  // engine asks for its load: wait for the page's pending reports.
  if (!f.reports_flushed) return Placement{};
  if (f.from_frame_document) return frame({});
  return top();
}

}  // namespace browser
