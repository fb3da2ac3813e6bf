// Trying a failed load again by itself. A load the network failed: after
// 5 s, then doubling up to 5 min, and at once when the system reports the
// network back. A page whose web process ended (a crash): after each of a
// few waits in turn, then no more, so that a page that ends the engine
// every time is not loaded without end.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "support/gobject_ref.h"

typedef struct _GNetworkMonitor GNetworkMonitor;

namespace browser {

// The wait before attempt `attempt` (0 = the first retry), in seconds.
unsigned RetryDelaySeconds(unsigned attempt);

class LoadRetry {
 public:
  // `retry` is called for each attempt; `after_end` are the waits before
  // the attempts after a page's end.
  LoadRetry(std::function<void()> retry, std::vector<std::chrono::milliseconds> after_end);
  ~LoadRetry();
  LoadRetry(const LoadRetry&) = delete;
  LoadRetry& operator=(const LoadRetry&) = delete;

  // The load failed (again): the next attempt is due after the next wait.
  void Failed();
  // The page ended with its web process (again): the next attempt after an
  // end is due after its wait. False, with nothing due, once every wait is
  // used up; they are used afresh only after a long time without an end.
  bool Ended();
  // The load succeeded, or the pane went elsewhere: no attempt is due, and
  // the next failure starts again at the first wait.
  void Stop();
  bool waiting() const { return timer_ != 0; }

 private:
  static gboolean OnTimer(gpointer self);
  static void OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self);
  void Attempt();
  void Schedule(guint ms);

  std::function<void()> retry_;
  std::vector<std::chrono::milliseconds> after_end_;
  unsigned attempt_ = 0;
  std::size_t ends_ = 0;        // attempts after an end made so far
  gint64 last_end_us_ = 0;      // monotonic time of the last end
  bool due_after_end_ = false;  // the attempt due follows an end, not the network
  guint timer_ = 0;
  support::SignalConnection network_signal_;
};

}  // namespace browser
