#include "resident_peak.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "test_support.h"

namespace browser::testing {
namespace {

std::uint64_t Resident(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  std::uint64_t size = 0, pages = 0;
  statm >> size >> pages;
  return pages * std::uint64_t(sysconf(_SC_PAGESIZE));
}

}  // namespace

ResidentPeak::ResidentPeak()
    : sampler_([this] {
        // The processes are found afresh now and then (a walk over /proc
        // takes a while); their memory is read far more often.
        std::vector<pid_t> pids;
        for (unsigned round = 0; !stop_; ++round) {
          if (round % 20 == 0) pids = WebProcesses();
          for (pid_t pid : pids)
            if (const std::uint64_t bytes = Resident(pid); bytes > peak_) peak_ = bytes;
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      }) {}

ResidentPeak::~ResidentPeak() {
  stop_ = true;
  sampler_.join();
}

}  // namespace browser::testing
