// The panes' web process starts with the engine, before any pane loads a
// page, and the panes then use that one process.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "browser/processes/early_web_process.h"
#include "browser/prompts.h"
#include "browser/webkit_pane_factory.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::RunUntil;
using testing::WebProcesses;

TEST(EarlyWebProcessTest, StartsWithTheEngineAndServesThePanes) {
  testing::TestServer server;
  WebKitPaneFactory factory{DesktopPrompts()};
  testing::PaneWindow window;
  // No pane has made a view yet, let alone loaded a page.
  ASSERT_TRUE(RunUntil([] { return WebProcesses().size() == 1; }, 10))
      << "no web process started before the first pane's load";
  const pid_t early = WebProcesses()[0];

  auto show = factory.Create("w_show"), side = factory.Create("w_company");
  window.Put(*show, 0, 0, 300, 300);
  window.Put(*side, 300, 0, 200, 300);
  show->Navigate(server.Url("/page?show"));
  side->Navigate(server.Url("/page?side"));
  ASSERT_TRUE(RunUntil([&] {
    return show->Location() == server.Url("/page?show") &&
           side->Location() == server.Url("/page?side") &&
           !webkit_web_view_is_loading(testing::ViewOf(*show)) &&
           !webkit_web_view_is_loading(testing::ViewOf(*side));
  }));
  EXPECT_EQ(WebProcesses(), std::vector<pid_t>{early})
      << "the panes did not use the process started for them";
  EXPECT_EQ(EarlyWebProcessView(), nullptr) << "the hidden view outlived the panes' first page";
}

}  // namespace
}  // namespace browser
