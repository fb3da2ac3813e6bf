// How a failing check shows the pane events' arguments (found by the
// test framework through the arguments' namespace).
#pragma once

#include <ostream>

#include "browser/pane.h"

namespace browser {

inline void PrintTo(const BeforeNavigateArgs& a, std::ostream* os) {
  *os << "{" << a.method << " " << a.url
      << (a.top_level ? "" : ", frame \"" + a.target_frame + "\"");
  if (!a.post_data.empty()) *os << ", " << a.post_data.size() << " bytes of body";
  if (!a.headers.empty()) *os << ", headers \"" << a.headers << "\"";
  if (a.cancel) *os << ", cancelled";
  *os << "}";
}

inline void PrintTo(const NewWindowArgs& a, std::ostream* os) {
  *os << "{new window " << (a.url.empty() ? "(no address)" : a.url) << (a.pane ? ", hosted" : "")
      << (a.cancel ? ", cancelled" : "") << "}";
}

}  // namespace browser
