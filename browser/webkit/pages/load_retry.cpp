#include "browser/pages/load_retry.h"

#include <gio/gio.h>

namespace browser {
namespace {

// A page that has gone this long without ending its process is trusted
// again: its next end starts the waits afresh.
constexpr gint64 kTrustedAgainUs = 10 * 60 * G_USEC_PER_SEC;

}  // namespace

unsigned RetryDelaySeconds(unsigned attempt) {
  constexpr unsigned kFirst = 5, kLongest = 5 * 60;
  unsigned delay = kFirst;
  for (unsigned i = 0; i < attempt && delay < kLongest; ++i) delay *= 2;
  return delay < kLongest ? delay : kLongest;
}

LoadRetry::LoadRetry(std::function<void()> retry, std::vector<std::chrono::milliseconds> after_end)
    : retry_(std::move(retry)), after_end_(std::move(after_end)) {
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  network_signal_ = support::SignalConnection(
      monitor, g_signal_connect(monitor, "network-changed", G_CALLBACK(OnNetworkChanged), this));
}

LoadRetry::~LoadRetry() {
  if (timer_) g_source_remove(timer_);
}

void LoadRetry::Schedule(guint ms) {
  if (timer_) g_source_remove(timer_);
  timer_ = g_timeout_add(ms, &LoadRetry::OnTimer, this);
}

void LoadRetry::Failed() {
  due_after_end_ = false;
  Schedule(RetryDelaySeconds(attempt_) * 1000);
  ++attempt_;
}

bool LoadRetry::Ended() {
  const gint64 now = g_get_monotonic_time();
  if (last_end_us_ != 0 && now - last_end_us_ >= kTrustedAgainUs) ends_ = 0;
  last_end_us_ = now;
  if (ends_ >= after_end_.size()) {
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
    return false;
  }
  due_after_end_ = true;
  Schedule(static_cast<guint>(after_end_[ends_++].count()));
  return true;
}

void LoadRetry::Stop() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  attempt_ = 0;
  due_after_end_ = false;
}

void LoadRetry::Attempt() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  if (retry_) retry_();
}

gboolean LoadRetry::OnTimer(gpointer self) {
  auto* retry = static_cast<LoadRetry*>(self);
  retry->timer_ = 0;  // this source ends with the return below
  retry->Attempt();
  return G_SOURCE_REMOVE;
}

void LoadRetry::OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self) {
  // Any change that leaves the network usable may be the one that brings
  // the server back (a cable plugged in, a new route); only while an
  // attempt is due: a load that has not failed waits for nothing, and a
  // page that ended its process did not fail for the network.
  auto* retry = static_cast<LoadRetry*>(self);
  if (available && retry->waiting() && !retry->due_after_end_) retry->Attempt();
}

}  // namespace browser
