// A process as the kernel lists it in /proc/<pid>/stat: enough to tell the
// engine's processes among our children, and whether one has ended.
#pragma once

#include <sys/types.h>

#include <string>

namespace browser {

struct ProcessStat {
  std::string name;  // cut to 15 characters by the kernel
  char state = 0;
  pid_t parent = 0;
};

// Reads `pid`'s entry into `out`; false where the process is gone or its
// entry cannot be read.
bool ReadStat(pid_t pid, ProcessStat* out);

}  // namespace browser
