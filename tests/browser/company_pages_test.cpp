// The company's two panes run apart from the main pane, as the main window
// sets them: a company page that ends the engine (a redirect to a file:
// address) never reaches the teacher's page, is tried again less and less
// often, then no more; and the failure page names the address that failed.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <chrono>

#include "browser/prompts.h"
#include "browser/webkit_pane_factory.h"
#include "test_support.h"

namespace browser {
namespace {

using std::chrono::milliseconds;
using testing::RunUntil;

// Shorter than the program's (6 s, 30 s, 2 min), in the same pattern.
const std::vector<milliseconds> kWaits = {milliseconds(1000), milliseconds(2000),
                                          milliseconds(3000)};

class CompanyPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_pane = factory.Create("w");
    catcher = factory.Create("w2");
    show = factory.Create("w_show");
    side = factory.Create("w_company");
    for (Pane* pane : {show.get(), side.get()}) {
      pane->SetKeptApart(true);
      pane->SetRetriesFailedLoads(true);
    }
    window.Put(*main_pane, 0, 0, 600, 500);
    window.Put(*show, 0, 0, 600, 500);
    window.Put(*side, 610, 0, 200, 500);
    testing::CatchPopups(*main_pane, *catcher);
    main_pane->OnLoadBegin = [this] { ++main_loads; };
    main_pane->OnLoadError = [this] { ++main_loads; };
  }
  bool Load(Pane& pane, const std::string& path) {
    pane.Navigate(server.Url(path));
    return RunUntil([&] {
      return pane.Location() == server.Url(path) &&
             !webkit_web_view_is_loading(testing::ViewOf(pane));
    });
  }
  std::size_t Gets(const std::string& path) {
    return server.LogStartingWith("GET " + path + " ").size();
  }
  std::string Text(Pane& pane) { return testing::RunScriptValue(pane, "document.body.innerText"); }
  std::string ReloadLink(Pane& pane) {
    return testing::RunScriptValue(pane, "document.getElementById('reload').href");
  }

  testing::TestServer server;
  WebKitPaneFactory factory{DesktopPrompts(), PaneSettings{.retries_after_end = kWaits}};
  testing::PaneWindow window;
  std::unique_ptr<Pane> main_pane, catcher, show, side;
  int main_loads = 0;
};

TEST_F(CompanyPagesTest, ASidePanelThatEndsTheEngineLeavesTheTeachersPageAndStopsBeingTried) {
  ASSERT_TRUE(Load(*main_pane, "/page?main"));
  testing::RunScript(*main_pane,
                     "const typed = document.createElement('textarea'); typed.id = 'typed';"
                     "document.body.append(typed); typed.value = '第三课教案：浮力';");
  ASSERT_TRUE(Load(*show, "/page?show"));
  ASSERT_TRUE(Load(*side, "/page?side"));
  main_loads = 0;

  // The side panel's page sends itself where the server redirects to a
  // file of this computer: the engine's process of the company's pages ends.
  testing::RunScript(*side, "location.href = '/to-file'");
  ASSERT_TRUE(RunUntil([&] { return Gets("/to-file") == 1; }));
  std::vector<gint64> tries_us = {g_get_monotonic_time()};
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*side) == "无法打开网页"; }, 15));
  EXPECT_EQ(side->Location(), server.Url("/to-file"));
  EXPECT_NE(Text(*side).find(server.Url("/to-file")), std::string::npos) << Text(*side);
  EXPECT_EQ(Text(*side).find("/page?side"), std::string::npos) << "names the page shown before";

  // Tried again after each wait in turn, each try ending the same way.
  for (std::size_t n = 0; n < kWaits.size(); ++n) {
    ASSERT_TRUE(RunUntil([&] { return Gets("/to-file") > n + 1; }, 20)) << "try " << n + 1;
    tries_us.push_back(g_get_monotonic_time());
    EXPECT_GE(tries_us[n + 1] - tries_us[n], kWaits[n].count() * 1000 * 9 / 10) << "try " << n + 1;
  }
  // Then no more: the failure page stays, with its reload link.
  testing::RunFor(kWaits.back().count() / 1000.0 + 2.0);
  EXPECT_EQ(Gets("/to-file"), 1 + kWaits.size());
  EXPECT_EQ(testing::PageTitle(*side), "无法打开网页");
  EXPECT_EQ(ReloadLink(*side), server.Url("/to-file"));

  // The showcase, which shared the company's process, shows its page.
  EXPECT_EQ(testing::PageTitle(*show), "page /page?show");
  // The teacher's page never moved: what was typed is there, nothing loaded.
  EXPECT_EQ(testing::RunScriptValue(*main_pane, "document.getElementById('typed').value"),
            "第三课教案：浮力");
  EXPECT_EQ(testing::PageTitle(*main_pane), "page /page?main");
  EXPECT_EQ(main_loads, 0);
  EXPECT_EQ(Gets("/page?main"), 1u);
}

TEST_F(CompanyPagesTest, ALinkOfTheMainPageThatEndsTheEngineIsNamedAndLeavesTheCompanyPanes) {
  ASSERT_TRUE(Load(*show, "/page?show"));
  ASSERT_TRUE(Load(*side, "/page?side"));
  ASSERT_TRUE(Load(*main_pane, "/page?main"));
  testing::RunScript(*main_pane,
                     "const a = document.createElement('a'); a.href = '/to-file';"
                     "document.body.append(a); a.click();");
  // The failure page names the link's address, not the page it was on.
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "无法打开网页"; }, 15));
  EXPECT_EQ(main_pane->Location(), server.Url("/to-file"));
  EXPECT_NE(Text(*main_pane).find("网址：" + server.Url("/to-file")), std::string::npos)
      << Text(*main_pane);
  EXPECT_EQ(ReloadLink(*main_pane), server.Url("/to-file"));
  // The main pane waits for the user; the company's pages never noticed.
  testing::RunFor(kWaits.front().count() / 1000.0 + 1.0);
  EXPECT_EQ(Gets("/to-file"), 1u);
  EXPECT_EQ(Gets("/page?show"), 1u);
  EXPECT_EQ(Gets("/page?side"), 1u);
  EXPECT_EQ(testing::PageTitle(*side), "page /page?side");
}

}  // namespace
}  // namespace browser
