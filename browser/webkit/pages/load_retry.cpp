#include "browser/pages/load_retry.h"

#include <gio/gio.h>

namespace browser {

unsigned RetryDelaySeconds(unsigned attempt) {
  constexpr unsigned kFirst = 5, kLongest = 5 * 60;
  unsigned delay = kFirst;
  for (unsigned i = 0; i < attempt && delay < kLongest; ++i) delay *= 2;
  return delay < kLongest ? delay : kLongest;
}

LoadRetry::LoadRetry(std::function<void()> retry) : retry_(std::move(retry)) {
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  network_signal_ = support::SignalConnection(
      monitor, g_signal_connect(monitor, "network-changed", G_CALLBACK(OnNetworkChanged), this));
}

LoadRetry::~LoadRetry() {
  if (timer_) g_source_remove(timer_);
}

void LoadRetry::Failed() {
  if (timer_) g_source_remove(timer_);
  timer_ = g_timeout_add_seconds(RetryDelaySeconds(attempt_), &LoadRetry::OnTimer, this);
  ++attempt_;
}

void LoadRetry::Stop() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  attempt_ = 0;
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
  // attempt is due: a load that has not failed waits for nothing.
  auto* retry = static_cast<LoadRetry*>(self);
  if (available && retry->waiting()) retry->Attempt();
}

}  // namespace browser
