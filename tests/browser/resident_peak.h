// The most memory any web process of this test process held resident while
// a test ran, sampled in a thread of its own (the main loop may be busy).
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace browser::testing {

class ResidentPeak {
 public:
  ResidentPeak();  // samples from now on, every few milliseconds
  ~ResidentPeak();
  std::uint64_t bytes() const { return peak_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> peak_{0};
  std::thread sampler_;
};

}  // namespace browser::testing
