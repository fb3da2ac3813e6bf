// The web processes start before the panes need them: the company panes'
// with the engine, before any pane loads a page, and the other panes' once
// the company's first page has loaded; each group of panes then uses its own.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "browser/processes/early_web_process.h"
#include "browser/prompts.h"
#include "browser/webkit_pane_factory.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::RunUntil;
using testing::WebProcesses;

TEST(EarlyWebProcessTest, StartsWithTheEngineAndServesThePanesOfEachGroup) {
  testing::TestServer server;
  WebKitPaneFactory factory{DesktopPrompts()};
  testing::PaneWindow window;
  // No pane has made a view yet, let alone loaded a page.
  ASSERT_TRUE(RunUntil([] { return WebProcesses().size() == 1; }, 10))
      << "no web process started before the first pane's load";
  const pid_t early = WebProcesses()[0];

  auto show = factory.Create("w_show"), side = factory.Create("w_company");
  show->SetKeptApart(true);
  side->SetKeptApart(true);
  window.Put(*show, 0, 0, 300, 300);
  window.Put(*side, 300, 0, 200, 300);
  show->Navigate(server.Url("/page?show"));
  side->Navigate(server.Url("/page?side"));
  auto loaded = [&](Pane& pane, const std::string& path) {
    return pane.Location() == server.Url(path) &&
           !webkit_web_view_is_loading(testing::ViewOf(pane));
  };
  ASSERT_TRUE(RunUntil([&] { return loaded(*show, "/page?show") && loaded(*side, "/page?side"); }));
  EXPECT_EQ(EarlyWebProcessView(ProcessGroup::kApart), nullptr)
      << "the hidden view outlived the panes' first page";
  // The other panes' process follows.
  ASSERT_TRUE(RunUntil([] { return WebProcesses().size() == 2; }, 10));
  const std::vector<pid_t> processes = WebProcesses();
  EXPECT_NE(std::find(processes.begin(), processes.end(), early), processes.end())
      << "the panes did not use the process started for them";

  auto main_pane = factory.Create("w");
  window.Put(*main_pane, 0, 300, 300, 300);
  main_pane->Navigate(server.Url("/page?main"));
  ASSERT_TRUE(RunUntil([&] { return loaded(*main_pane, "/page?main"); }));
  EXPECT_EQ(WebProcesses(), processes) << "the main pane did not use the process started for it";
  EXPECT_EQ(EarlyWebProcessView(ProcessGroup::kMain), nullptr);
}

}  // namespace
}  // namespace browser
