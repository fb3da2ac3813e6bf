#include "browser/processes/memory_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browser/processes/memory_limit.h"
#include "browser/processes/process_tree.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kLimitBytes = std::uint64_t(kWebProcessMemoryLimitMb) * kMiB;

// Once a second at most between looks while every process is far below the
// limit, and no closer than this near it.
constexpr unsigned kLongestDelayMs = 1000;
constexpr unsigned kShortestDelayMs = 50;
// A page may start taking memory between two looks; the watch assumes it
// can do so at this pace (runaway scripts and decompressed pages were seen
// at 0.6 GB a second).
constexpr double kSuddenGrowth = 1024.0 * kMiB;

// The engine tells the views of an ended process within moments; later
// crashes are not the watch's doing.
constexpr gint64 kEndReportedWithinUs = 10 * G_USEC_PER_SEC;

// The walk through the process tree costs some ten times a look at one
// process: the watch walks it again only this often, whenever a process it
// knew has gone, and while a new one starts.
constexpr gint64 kRescanUs = 10 * G_USEC_PER_SEC;
constexpr gint64 kLaunchUs = 3 * G_USEC_PER_SEC;  // after the engine announced one
constexpr unsigned kLaunchDelayMs = 200;

struct Look {
  std::uint64_t resident;
  gint64 at_us;
};

// From this on the engine's caches are freed; again once a process that
// passed it has come back a tenth below.
constexpr std::uint64_t kFreeCachesBytes = kLimitBytes / 2;

}  // namespace

struct MemoryWatch::State {
  WebKitWebContext* context = nullptr;  // the engine's, whose watch this is
  std::vector<pid_t> pids;              // the web processes as last found
  gint64 scanned_at_us = 0;             // when they were
  gint64 launch_at_us = 0;              // when the engine last announced a new one
  std::map<pid_t, Look> last;           // each web process's last look
  std::set<pid_t> ended;                // sent SIGKILL, not gone yet
  gint64 ended_at_us = 0;               // monotonic time of the latest end not yet reported
  bool report_pending = false;          // the engine is reporting it now
  std::set<pid_t> caches_freed;         // past kFreeCachesBytes, caches freed since
  unsigned timer = 0;                   // the next look
  unsigned report_idle = 0;             // the end of the engine's report
  support::SignalConnection launches;
};

namespace {

using Watch = MemoryWatch::State;

bool Launching(const Watch& watch, gint64 now) {
  return watch.launch_at_us != 0 && now - watch.launch_at_us <= kLaunchUs;
}

void End(Watch& watch, pid_t pid, std::uint64_t resident) {
  // The process id is checked anew: a process long gone may have left its
  // id to another program.
  const std::vector<pid_t> now = WebProcessIds();
  if (std::find(now.begin(), now.end(), pid) == now.end()) return;
  g_message("a web process held %" G_GUINT64_FORMAT " MiB, beyond its limit of %u MiB: ending it",
            resident / kMiB, kWebProcessMemoryLimitMb);
  // SIGKILL: a process this full may not answer anything gentler soon.
  if (kill(pid, SIGKILL) != 0) {
    g_warning("the web process %d could not be ended: %s", int(pid), g_strerror(errno));
    return;
  }
  watch.ended.insert(pid);
  watch.ended_at_us = g_get_monotonic_time();
}

// The engine's own check of the memory in each web process is rare (it
// reads the whole smaps, memory_limit.cpp): the watch has the engine free
// what it holds in cache as a process passes half its limit. The memory
// cache is the one of those caches the engine lets the program clear.
void FreeCaches(const Watch& watch, std::uint64_t resident) {
  if (!watch.context) return;
  g_message("a web process holds %" G_GUINT64_FORMAT " MiB: freeing the engine's caches",
            resident / kMiB);
  webkit_website_data_manager_clear(
      webkit_web_context_get_website_data_manager(watch.context), WEBKIT_WEBSITE_DATA_MEMORY_CACHE,
      0, nullptr,
      +[](GObject* manager, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result,
                                                      &error)) {
          g_warning("the engine's caches could not be freed: %s", error->message);
          g_error_free(error);
        }
      },
      nullptr);
}

// One look at every web process; the delay until the next.
unsigned LookAtAll(Watch& watch) {
  const gint64 now = g_get_monotonic_time();
  std::map<pid_t, std::uint64_t> resident;
  bool gone = false;
  for (pid_t pid : watch.pids) {
    // A process that has ended reads as holding nothing until it is reaped.
    const std::optional<std::uint64_t> bytes = ResidentBytes(pid);
    if (bytes && *bytes > 0)
      resident[pid] = *bytes;
    else
      gone = true;
  }
  if (gone || Launching(watch, now) || now - watch.scanned_at_us >= kRescanUs) {
    watch.pids = WebProcessIds();
    watch.scanned_at_us = now;
    // An id no longer among them may belong to another program by now.
    std::erase_if(resident, [&](const auto& entry) {
      return std::find(watch.pids.begin(), watch.pids.end(), entry.first) == watch.pids.end();
    });
    for (pid_t pid : watch.pids) {
      if (resident.count(pid)) continue;
      const std::optional<std::uint64_t> bytes = ResidentBytes(pid);
      if (bytes && *bytes > 0) resident[pid] = *bytes;
    }
  }
  std::map<pid_t, Look> seen;
  unsigned delay = Launching(watch, now) ? kLaunchDelayMs : kLongestDelayMs;
  for (const auto& [pid, bytes] : resident) {
    seen[pid] = {bytes, now};
    if (watch.ended.count(pid)) continue;  // still freeing what it held
    if (bytes > kLimitBytes) {
      End(watch, pid, bytes);
      continue;
    }
    if (bytes > kFreeCachesBytes) {
      if (watch.caches_freed.insert(pid).second) FreeCaches(watch, bytes);
    } else if (bytes < kFreeCachesBytes / 10 * 9) {
      watch.caches_freed.erase(pid);
    }
    double growth = 0;
    if (auto before = watch.last.find(pid);
        before != watch.last.end() && now > before->second.at_us)
      growth = (double(bytes) - double(before->second.resident)) /
               (double(now - before->second.at_us) / G_USEC_PER_SEC);
    delay = std::min(delay, MemoryCheckDelayMs(bytes, growth, kLimitBytes));
  }
  std::erase_if(watch.ended, [&](pid_t pid) { return !seen.count(pid); });
  std::erase_if(watch.caches_freed, [&](pid_t pid) { return !seen.count(pid); });
  watch.last = std::move(seen);
  return delay;
}

void Schedule(Watch& watch, unsigned ms) {
  watch.timer = g_timeout_add(
      ms,
      +[](gpointer data) {
        auto& watch = *static_cast<Watch*>(data);
        Schedule(watch, LookAtAll(watch));
        return gboolean(G_SOURCE_REMOVE);
      },
      &watch);
}

}  // namespace

std::optional<std::uint64_t> ResidentBytes(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/statm";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[128];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return std::nullopt;
  text[got] = '\0';
  // "size resident shared text lib data dirty", in pages.
  char* end;
  std::strtoull(text, &end, 10);
  const char* resident_at = end;
  const unsigned long long pages = std::strtoull(resident_at, &end, 10);
  if (end == resident_at) return std::nullopt;
  return std::uint64_t(pages) * std::uint64_t(sysconf(_SC_PAGESIZE));
}

unsigned MemoryCheckDelayMs(std::uint64_t resident, double growth, std::uint64_t limit) {
  if (resident >= limit) return kShortestDelayMs;
  // Half the way to the limit at the faster of its own pace and a sudden
  // start: near the limit the looks come closer and closer.
  const double pace = std::max(growth, kSuddenGrowth);
  const double ms = double(limit - resident) / 2 / pace * 1000;
  return unsigned(std::clamp(ms, double(kShortestDelayMs), double(kLongestDelayMs)));
}

MemoryWatch::MemoryWatch() : state_(std::make_unique<State>()) {}

MemoryWatch::~MemoryWatch() {
  if (state_->timer) g_source_remove(state_->timer);
  if (state_->report_idle) g_source_remove(state_->report_idle);
}

void MemoryWatch::Start(WebKitWebContext* context) {
  Watch& watch = *state_;
  if (watch.context) return;
  watch.context = context;
  // Every new web process of the context is announced just before it
  // starts: the watch finds it within moments.
  watch.launches = support::SignalConnection(
      context, g_signal_connect(context, "initialize-web-extensions",
                                G_CALLBACK(+[](WebKitWebContext*, gpointer watch) {
                                  static_cast<Watch*>(watch)->launch_at_us = g_get_monotonic_time();
                                }),
                                &watch));
  Schedule(watch, kLaunchDelayMs);
}

bool MemoryWatch::EndedJustNow() {
  Watch& watch = *state_;
  if (watch.ended_at_us == 0 || g_get_monotonic_time() - watch.ended_at_us > kEndReportedWithinUs)
    return false;
  // The engine tells every view of the process at once; once it has, a
  // later end is another process's.
  if (!watch.report_pending) {
    watch.report_pending = true;
    watch.report_idle = g_idle_add(
        +[](gpointer data) {
          auto& watch = *static_cast<Watch*>(data);
          watch.report_idle = 0;
          watch.ended_at_us = 0;
          watch.report_pending = false;
          return gboolean(G_SOURCE_REMOVE);
        },
        &watch);
  }
  return true;
}

}  // namespace browser
