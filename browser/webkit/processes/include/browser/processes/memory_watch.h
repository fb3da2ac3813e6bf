// The program's own watch over its web processes' memory. The engine's
// check runs inside each web process and reads the whole of its
// /proc/self/smaps (tens of milliseconds each time): too dear to run often
// while the program is idle, and too slow at its default to catch a page
// that takes hundreds of megabytes a second. The program's process instead
// reads each web process's one-line /proc/<pid>/statm, about once a second
// while all are far below the limit and more often the nearer one comes or
// the faster it grows, and ends a process that holds more than the limit
// (memory_limit.h). The engine reports that end as a crash;
// EndedForMemoryJustNow tells it apart.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>

typedef struct _WebKitWebContext WebKitWebContext;

namespace browser {

// The memory of `pid` resident in RAM, in bytes; nullopt once it is gone.
std::optional<std::uint64_t> ResidentBytes(pid_t pid);

// How long the watch may wait before it looks again at a process holding
// `resident` bytes that grew by `growth` bytes a second since the last look
// (0 or less when it did not grow): short enough that it cannot pass
// `limit` by much in between, even growing faster than that.
unsigned MemoryCheckDelayMs(std::uint64_t resident, double growth, std::uint64_t limit);

// The watch of one engine, on the main loop until it goes.
class MemoryWatch {
 public:
  MemoryWatch();
  ~MemoryWatch();
  MemoryWatch(const MemoryWatch&) = delete;
  MemoryWatch& operator=(const MemoryWatch&) = delete;

  // Starts watching every web process of this process, looking out for
  // the new processes of `context` (the engine's, whose caches it frees).
  void Start(WebKitWebContext* context);

  // Whether the end of a web process that the engine reports now is the
  // watch's doing: it ended one for its memory a moment ago, and the engine
  // has not reported that end before (it tells all views of the process at
  // once, in one go).
  bool EndedJustNow();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace browser
