// A web process that dies under the panes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include "browser/prompts.h"
#include "browser/webkit_pane_factory.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::RunUntil;

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_pane = factory.Create("w");
    side = factory.Create("w_company");
    catcher = factory.Create("w2");
    window.Put(*main_pane, 0, 0, 600, 500);
    window.Put(*side, 610, 0, 200, 500);
    main_pane->OnLoadComplete = [this] { ++completes; };
    testing::CatchPopups(*main_pane, *catcher);
    catcher->OnBeforeNavigate = [this](BeforeNavigateArgs& a) {
      if (a.top_level) caught.push_back(a.url);
    };
  }
  bool Load(Pane& pane, const std::string& path) {
    pane.Navigate(server.Url(path));
    return RunUntil([&] {
      return pane.Location() == server.Url(path) &&
             !webkit_web_view_is_loading(testing::ViewOf(pane));
    });
  }
  // Kills every web process of ours with SIGKILL; false if there was none.
  bool KillWebProcesses() {
    auto pids = testing::WebProcesses();
    for (pid_t pid : pids) kill(pid, SIGKILL);
    return !pids.empty();
  }

  testing::TestServer server;
  WebKitPaneFactory factory{DesktopPrompts()};
  testing::PaneWindow window;
  std::unique_ptr<Pane> main_pane, side, catcher;
  int completes = 0;
  std::vector<std::string> caught;
};

TEST_F(CrashTest, KilledWebProcessIsReloadedOnceThenAStoppedPageIsShown) {
  ASSERT_TRUE(Load(*main_pane, "/opener"));
  ASSERT_TRUE(Load(*side, "/page?side"));
  const std::size_t opener_gets = server.LogStartingWith("GET /opener").size();

  ASSERT_TRUE(KillWebProcesses());
  // The program goes on and the pane loads its page again.
  ASSERT_TRUE(RunUntil([&] { return server.LogStartingWith("GET /opener").size() > opener_gets; }));
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "opener"; }));
  EXPECT_EQ(main_pane->Location(), server.Url("/opener"));
  // So does the other pane, which shared the process.
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*side) == "page /page?side"; }));

  // Pop-up capture works on the reloaded page.
  testing::RunScript(*main_pane, "document.getElementById('open').click()");
  ASSERT_TRUE(RunUntil([&] { return !caught.empty(); }));
  EXPECT_EQ(caught.back(), server.Url("/popped?x=1"));

  // A second end within the minute, with no page on its way (a load that
  // was would be taken to have ended it): no reload loop, a notice instead.
  ASSERT_TRUE(RunUntil([&] {
    return catcher->Location() == server.Url("/popped?x=1") &&
           !webkit_web_view_is_loading(testing::ViewOf(*catcher));
  }));
  const std::size_t gets_now = server.LogStartingWith("GET /opener").size();
  ASSERT_TRUE(KillWebProcesses());
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "网页已停止"; }));
  EXPECT_EQ(server.LogStartingWith("GET /opener").size(), gets_now);
  EXPECT_EQ(main_pane->Location(), server.Url("/opener"));
  EXPECT_EQ(testing::PageTitle(*main_pane), "网页已停止");
  // Its link loads the page again.
  testing::RunScript(*main_pane, "document.getElementById('reload').click()");
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "opener"; }));
  EXPECT_GT(server.LogStartingWith("GET /opener").size(), gets_now);
}

}  // namespace
}  // namespace browser
