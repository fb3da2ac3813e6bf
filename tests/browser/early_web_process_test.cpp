// The web processes start with the engine, before any pane loads a page:
// one for the company's panes (kept apart) and one for the others, and each
// group of panes then uses its own.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "browser/engine.h"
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
  ASSERT_TRUE(RunUntil([] { return WebProcesses().size() == 2; }, 10))
      << "the web processes did not start before the first pane's load";
  const std::vector<pid_t> early = WebProcesses();

  auto show = factory.Create("w_show"), side = factory.Create("w_company");
  auto main_pane = factory.Create("w");
  show->SetKeptApart(true);
  side->SetKeptApart(true);
  window.Put(*show, 0, 0, 300, 300);
  window.Put(*side, 300, 0, 200, 300);
  window.Put(*main_pane, 0, 300, 300, 300);
  show->Navigate(server.Url("/page?show"));
  side->Navigate(server.Url("/page?side"));
  main_pane->Navigate(server.Url("/page?main"));
  auto loaded = [&](Pane& pane, const std::string& path) {
    return pane.Location() == server.Url(path) &&
           !webkit_web_view_is_loading(testing::ViewOf(pane));
  };
  ASSERT_TRUE(RunUntil([&] {
    return loaded(*show, "/page?show") && loaded(*side, "/page?side") &&
           loaded(*main_pane, "/page?main");
  }));
  EXPECT_EQ(WebProcesses(), early) << "the panes did not use the processes started for them";
  EXPECT_EQ(factory.engine().early_web_processes().View(ProcessGroup::kApart), nullptr)
      << "a hidden view outlived its panes' first page";
  EXPECT_EQ(factory.engine().early_web_processes().View(ProcessGroup::kMain), nullptr)
      << "a hidden view outlived its panes' first page";
}

}  // namespace
}  // namespace browser
