// The memory of a set of processes as if they were alone on the machine:
// each physical page (from /proc/PID/pagemap, readable as root only) shared
// among those processes alone, so that what other programs map lowers
// nothing. Without root the frame numbers read as 0 and this gives nothing.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

struct Memory {
  long pss_kib = 0;
  long uss_kib = 0;  // pages no other process maps
};

struct AloneOf {
  Memory total;
  // By what the pages map: the file's path, the kernel's name of the
  // mapping ("[heap]", "[stack]", ...) or "[anon]".
  std::map<std::string, Memory> by_mapping;
};

std::map<pid_t, AloneOf> AloneMemory(const std::vector<pid_t>& pids);

}  // namespace bench
