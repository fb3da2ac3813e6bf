#include "browser/stall_figures.h"

#include <algorithm>

namespace browser {
namespace {

// A web process that answers takes up a request within milliseconds; the
// engine itself calls a process unresponsive after 3 s. On a machine that
// is slow just now (all cores busy, a small computer) the same work takes
// longer, so the wait grows with how long the page took to answer the
// pane's recent asks, up to a limit.
constexpr gint64 kStallUs = 4 * G_USEC_PER_SEC;
constexpr gint64 kLongestStallUs = 16 * G_USEC_PER_SEC;
constexpr gint64 kSlownessFactor = 10;

}  // namespace

void StallFigures::NoteRoundTrip(gint64 us) {
  round_trips_[next_round_trip_] = us;
  next_round_trip_ = (next_round_trip_ + 1) % round_trips_.size();
}

gint64 StallFigures::WaitUs() const {
  const gint64 slowest = *std::max_element(round_trips_.begin(), round_trips_.end());
  return std::min(kLongestStallUs, kStallUs + kSlownessFactor * slowest);
}

}  // namespace browser
