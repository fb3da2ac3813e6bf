// The program's watch over its web processes' memory: how often it looks,
// and that it finds the processes inside their sandbox and reads them.
#include "browser/processes/memory_watch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "browser/processes/memory_limit.h"
#include "browser/processes/process_tree.h"
#include "browser/prompts.h"
#include "browser/web_engine.h"
#include "browser/webkit_pane_factory.h"
#include "resident_peak.h"
#include "test_support.h"

namespace browser {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr std::uint64_t kLimit = std::uint64_t(kWebProcessMemoryLimitMb) << 20;

// A page that starts taking memory at `pace` bytes a second while the watch
// looks at its idle process, at the delays the watch chooses: how far
// beyond the limit it gets before a look sees it there.
double BeyondTheLimitMib(double pace) {
  const double idle = 200 * kMiB;
  double now = 0, resident = idle, growth = 0;
  while (resident <= double(kLimit)) {
    const double delay = MemoryCheckDelayMs(std::uint64_t(resident), growth, kLimit) / 1000.0;
    now += delay;
    const double before = resident;
    resident = idle + pace * now;
    growth = (resident - before) / delay;
  }
  return (resident - double(kLimit)) / kMiB;
}

TEST(MemoryWatchTest, AnIdleProcessIsLookedAtAboutOnceASecondAndOneNearTheLimitOften) {
  EXPECT_GE(MemoryCheckDelayMs(200 << 20, 0, kLimit), 900u) << "idle";
  EXPECT_LE(MemoryCheckDelayMs(200 << 20, 0, kLimit), 1000u) << "idle";
  EXPECT_EQ(MemoryCheckDelayMs(kLimit - (1 << 20), 0, kLimit), 50u) << "a megabyte below";
  EXPECT_EQ(MemoryCheckDelayMs(kLimit + 1, 0, kLimit), 50u) << "beyond it";
  EXPECT_LT(MemoryCheckDelayMs(1200 << 20, 2048 * kMiB, kLimit),
            MemoryCheckDelayMs(1200 << 20, 0, kLimit))
      << "growing fast";
}

TEST(MemoryWatchTest, APageTakingMemoryFastGetsLittleBeyondTheLimitBeforeItIsSeen) {
  // A look every 50 ms at the closest: a page passes the limit by what it
  // takes in that time at most, however fast it starts.
  for (double pace : {50 * kMiB, 640 * kMiB, 1024 * kMiB, 2048 * kMiB}) {
    SCOPED_TRACE(pace / kMiB);
    EXPECT_LE(BeyondTheLimitMib(pace), pace / kMiB * 0.05 + 1);
  }
}

std::uint64_t StatusRss(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) << 10;
  return 0;
}

TEST(MemoryWatchTest, FindsEveryWebProcessInsideItsSandboxAndReadsItsMemory) {
  testing::TestServer server;
  WebKitPaneFactory factory{DesktopPrompts()};
  testing::PaneWindow window;
  std::unique_ptr<Pane> pane = factory.Create("w");
  window.Put(*pane, 0, 0, 400, 300);
  pane->Navigate(server.Url("/page?watched"));
  ASSERT_TRUE(testing::RunUntil([&] { return testing::PageTitle(*pane) == "page /page?watched"; }));

  // The same processes as a walk over the whole of /proc finds.
  std::vector<pid_t> found = WebProcessIds(), all = testing::WebProcesses();
  std::sort(found.begin(), found.end());
  std::sort(all.begin(), all.end());
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(found, all);
  for (pid_t pid : found) {
    const std::optional<std::uint64_t> resident = ResidentBytes(pid);
    ASSERT_TRUE(resident);
    // The kernel's own figure, read a moment apart.
    EXPECT_NEAR(double(*resident) / kMiB, double(StatusRss(pid)) / kMiB, 8);
  }

  // A process that has ended and been reaped has nothing to read.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(ResidentBytes(child));
}

// A web process that starts long after the watch (the engine starts one for
// a view of its own, or after a crash) is watched from its start, not only
// once the watch looks for new processes again.
TEST(MemoryWatchTest, AWebProcessStartedLaterIsWatchedFromItsStart) {
  testing::TestServer server;
  const WebEngine engine = MakeWebEngine();
  MemoryWatch watch;
  watch.Start(engine.context.get());
  testing::RunFor(1.5);  // the watch has looked, and found none
  ASSERT_TRUE(testing::WebProcesses().empty());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.context.get(),
                                   "settings", engine.settings.get(), nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  int ended = 0;
  g_signal_connect(
      view, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView*, int, gpointer ended) { ++*static_cast<int*>(ended); }),
      &ended);
  testing::ResidentPeak peak;
  webkit_web_view_load_uri(view, server.Url("/memory").c_str());
  EXPECT_TRUE(testing::RunUntil([&] { return ended > 0; }, 60));
  EXPECT_LE(peak.bytes() >> 20, 2560u) << "MiB resident at the most";
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace browser
