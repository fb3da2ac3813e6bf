// What the panes of one engine learn together about its web processes
// answering: how long the latest asks took (the wait for a stalled page
// grows with it), whether a process has answered since it (re)started, and
// which page each pane showed at the last stall.
#pragma once

#include <glib.h>

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace browser {

class StallFigures {
 public:
  // Each pane's page at a stall, to tell the page that holds the process
  // again after it was loaded again.
  struct Record {
    gint64 when_us = 0;
    std::vector<std::pair<const void*, std::string>> pages;
  };

  void NoteRoundTrip(gint64 us);
  // How long a page may take to answer before it counts as stalled.
  gint64 WaitUs() const;

  // Whether the shared web process has shown a page since it (re)started:
  // one that is still starting is not stalled.
  bool process_answered = false;
  Record last_stall;

 private:
  // The round trips of the latest asks answered, in microseconds.
  std::array<gint64, 8> round_trips_{};
  std::size_t next_round_trip_ = 0;
};

}  // namespace browser
