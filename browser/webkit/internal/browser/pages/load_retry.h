// Trying a failed load again by itself: after 5 s, then doubling up to
// 5 min, and at once when the system reports the network back.
#pragma once

#include <functional>

#include "support/gobject_ref.h"

typedef struct _GNetworkMonitor GNetworkMonitor;

namespace browser {

// The wait before attempt `attempt` (0 = the first retry), in seconds.
unsigned RetryDelaySeconds(unsigned attempt);

class LoadRetry {
 public:
  // `retry` is called for each attempt.
  explicit LoadRetry(std::function<void()> retry);
  ~LoadRetry();
  LoadRetry(const LoadRetry&) = delete;
  LoadRetry& operator=(const LoadRetry&) = delete;

  // The load failed (again): the next attempt is due after the next wait.
  void Failed();
  // The load succeeded, or the pane went elsewhere: no more attempts, and
  // the next failure starts again at the first wait.
  void Stop();
  bool waiting() const { return timer_ != 0; }

 private:
  static gboolean OnTimer(gpointer self);
  static void OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self);
  void Attempt();

  std::function<void()> retry_;
  unsigned attempt_ = 0;
  guint timer_ = 0;
  support::SignalConnection network_signal_;
};

}  // namespace browser
