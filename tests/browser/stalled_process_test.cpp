// Pages that hold the web process the panes (of one site) share: a script
// that never returns, dialog after dialog, memory taken without end.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "browser/dialogs/script_dialogs.h"
#include "browser/engine.h"
#include "browser/prompts.h"
#include "browser/webkit_pane.h"
#include "browser/webkit_pane_factory.h"
#include "fake_prompts.h"
#include "resident_peak.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::RunUntil;

class StalledProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_pane = factory.Create("w");
    side = factory.Create("w_company");
    window.Put(*main_pane, 0, 0, 600, 500);
    window.Put(*side, 610, 0, 200, 500);
  }
  void TearDown() override { factory.engine().script_dialogs().DismissAll(); }
  bool ScriptDialogOpen() const { return factory.engine().script_dialogs().open(); }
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

  testing::TestServer server;
  testing::FakePrompts prompts;
  WebKitPaneFactory factory{prompts.prompts()};
  testing::PaneWindow window;
  std::unique_ptr<Pane> main_pane, side;
};

TEST_F(StalledProcessTest, ARequestOfTheProgramGoesThroughAStalledProcess) {
  struct Case {
    const char* what;
    Pane* stalling;
    const char* page;
  };
  const Case cases[] = {
      {"a script that never returns, in the pane asked", main_pane.get(), "/busy"},
      {"a script that never returns, in another pane", side.get(), "/busy"},
      {"dialogs without end, one open", main_pane.get(), "/alert-loop"}};
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pane& other = c.stalling == main_pane.get() ? *side : *main_pane;
    const std::string other_page = "/page?other" + std::to_string(round);
    ASSERT_TRUE(Load(other, other_page));
    ASSERT_TRUE(Load(*c.stalling, c.page));
    if (std::string(c.page) == "/alert-loop")
      ASSERT_TRUE(RunUntil([&] { return ScriptDialogOpen(); }));
    else
      testing::RunFor(1.0);  // the loop starts 0.3 s after the page
    const std::size_t other_gets = Gets(other_page), stalling_gets = Gets(c.page);

    const std::string asked = "/page?asked" + std::to_string(round++);
    main_pane->Navigate(server.Url(asked));
    // The program ends the stalled process and the request goes through;
    // nothing typed would be lost, so it does not ask.
    ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "page " + asked; }, 20));
    EXPECT_FALSE(ScriptDialogOpen());
    EXPECT_EQ(prompts.stall->asked, 0);
    // The side pane loaded its page again; the busy page is not loaded
    // again by itself: the stopped page with its reload link stands in.
    if (&other == side.get()) {
      ASSERT_TRUE(RunUntil([&] { return Gets(other_page) > other_gets; }));
      ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*side) == "page " + other_page; }));
    } else {
      ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*side) == "网页已停止"; }));
      EXPECT_EQ(testing::RunScriptValue(*side, "document.getElementById('reload').href"),
                server.Url(c.page));
      testing::RunFor(2.0);
      EXPECT_EQ(Gets(c.page), stalling_gets);
    }
  }
}

TEST_F(StalledProcessTest, APageSpinningWhileItIsLeftDoesNotEatTheRequest) {
  // The request's navigation is let go before the page left runs its leave
  // handlers: the watch must last until the new page commits.
  // A beforeunload handler is a leave guard: the user is asked, and stops it.
  prompts.stall->answer = [](std::function<void(bool)> answer) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) {
          (*static_cast<std::function<void(bool)>*>(data))(true);
          return gboolean(G_SOURCE_REMOVE);
        },
        new std::function<void(bool)>(std::move(answer)),
        +[](gpointer data) { delete static_cast<std::function<void(bool)>*>(data); });
  };
  ASSERT_TRUE(Load(*side, "/page?side"));
  for (const char* handler : {"beforeunload", "pagehide"}) {
    SCOPED_TRACE(handler);
    const int asked = prompts.stall->asked;
    ASSERT_TRUE(Load(*main_pane, std::string("/leave-spin?in=") + handler));
    const std::string page = std::string("/page?after-") + handler;
    main_pane->Navigate(server.Url(page));
    ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "page " + page; }, 30));
    // The page that spun was the main pane's own: the side panel's page is
    // loaded again, not replaced by the stopped page.
    ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*side) == "page /page?side"; }));
    EXPECT_EQ(prompts.stall->asked - asked, std::string(handler) == "beforeunload" ? 1 : 0);
  }
}

TEST_F(StalledProcessTest, APageHoldingWhatTheUserTypedIsStoppedOnlyWhenTheUserSaysSo) {
  // Typed text, a script that never returns: asked; waiting asks again
  // after another wait, stopping ends the process and the request lands.
  std::vector<std::function<void(bool)>> answers;
  prompts.stall->answer = [&](std::function<void(bool)> answer) {
    answers.push_back(std::move(answer));
  };
  ASSERT_TRUE(Load(*side, "/page?side"));
  ASSERT_TRUE(Load(*main_pane, "/typed-spin"));
  testing::RunScript(*main_pane,
                     "t.value = '教案'; t.dispatchEvent(new Event('input', { bubbles: true }));"
                     " spin(0);");
  testing::RunFor(0.5);
  main_pane->Navigate(server.Url("/page?typed-stopped"));
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 1; }, 30));
  testing::RunFor(1.0);
  EXPECT_NE(testing::PageTitle(*main_pane), "page /page?typed-stopped") << "ended unasked";
  answers.back()(false);  // 等待
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 2; }, 30));
  answers.back()(true);  // 停止此网页
  ASSERT_TRUE(
      RunUntil([&] { return testing::PageTitle(*main_pane) == "page /page?typed-stopped"; }, 30));
  EXPECT_EQ(prompts.stall->withdrawn, 0);
}

TEST_F(StalledProcessTest, AGuardedPageThatAnswersAgainIsNotStopped) {
  // A leave guard and a script of 7 s: the question is taken back once the
  // page answers, nothing is ended, and the page's own leave question comes.
  prompts.stall->answer = [](std::function<void(bool)>) {};  // the user does not answer
  ASSERT_TRUE(Load(*side, "/page?side"));
  ASSERT_TRUE(Load(*main_pane, "/typed-spin?guard"));
  const auto processes = testing::WebProcesses();
  testing::RunScript(*main_pane, "spin(7000)");
  testing::RunFor(0.5);
  main_pane->Navigate(server.Url("/page?guarded"));
  ASSERT_TRUE(RunUntil([&] { return prompts.stall->asked == 1; }, 30));
  ASSERT_TRUE(RunUntil([&] { return prompts.stall->withdrawn == 1; }, 30));
  ASSERT_TRUE(RunUntil([&] { return ScriptDialogOpen(); }));
  ASSERT_TRUE(prompts.page_dialogs->AnswerNewest(true, false));
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "page /page?guarded"; }));
  EXPECT_EQ(testing::WebProcesses(), processes);
  EXPECT_EQ(Gets("/page?side"), 1u);
}

TEST_F(StalledProcessTest, AHandedOffAddressDoesNotReadAsAHungPage) {
  int handed = 0;
  prompts.external->open = [&](const std::string& uri, std::string*) {
    handed += uri.rfind("tel:", 0) == 0;
    return true;
  };
  ASSERT_TRUE(Load(*side, "/page?side"));
  ASSERT_TRUE(Load(*main_pane, "/tel-clicks"));
  const auto processes = testing::WebProcesses();
  testing::ClickPane(*main_pane, 20, 100);
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "called"; }));
  EXPECT_EQ(handed, 1);  // one hand-off per click; the rest refused
  // A request of the program's a moment later goes through the same process.
  testing::RunFor(2.0);
  main_pane->Navigate(server.Url("/page?after-calls"));
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "page /page?after-calls"; }));
  testing::RunFor(5.0);  // past the watch's wait
  EXPECT_EQ(testing::WebProcesses(), processes);
  EXPECT_EQ(Gets("/page?side"), 1u);
}

TEST_F(StalledProcessTest, ADialogOpenAtARequestIsClosedAndTheRequestGoesOn) {
  ASSERT_TRUE(Load(*side, "/page?side"));
  side->Navigate(server.Url("/dialog-run"));
  ASSERT_TRUE(RunUntil([&] { return ScriptDialogOpen(); }));
  const auto processes = testing::WebProcesses();
  main_pane->Navigate(server.Url("/page?asked"));
  // The dialog closes, the page's further dialogs are answered at once
  // while the request waits, and the request goes through the same process.
  EXPECT_FALSE(ScriptDialogOpen());
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "page /page?asked"; }));
  EXPECT_EQ(Gets("/dialogs-done"), 1u);
  EXPECT_EQ(testing::WebProcesses(), processes);
}

TEST_F(StalledProcessTest, ASlowServerIsNoStall) {
  ASSERT_TRUE(Load(*side, "/page?side"));
  const auto processes = testing::WebProcesses();
  main_pane->Navigate(server.Url("/slow"));
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "slow"; }));
  // The web process answered all along: it was not ended, nothing reloaded.
  EXPECT_EQ(testing::WebProcesses(), processes);
  EXPECT_EQ(Gets("/page?side"), 1u);
}

TEST_F(StalledProcessTest, APageCanBeStoppedFromPuttingUpMoreDialogs) {
  main_pane->Navigate(server.Url("/dialog-run"));
  ASSERT_TRUE(RunUntil([&] { return ScriptDialogOpen(); }));
  // The first dialog of a page offers no such choice; the second does.
  EXPECT_FALSE(prompts.page_dialogs->NewestOffersBlock());
  ASSERT_TRUE(prompts.page_dialogs->AnswerNewest(true, false));
  ASSERT_TRUE(RunUntil([&] { return ScriptDialogOpen(); }));
  EXPECT_TRUE(prompts.page_dialogs->NewestOffersBlock());
  ASSERT_TRUE(prompts.page_dialogs->AnswerNewest(true, true));
  // The four dialogs left are answered at once; the page goes on.
  ASSERT_TRUE(RunUntil([&] { return Gets("/dialogs-done") == 1; }));
  EXPECT_FALSE(ScriptDialogOpen());
  // The page loaded again may ask again.
  main_pane->Navigate(server.Url("/dialog-run"));
  ASSERT_TRUE(RunUntil([&] { return ScriptDialogOpen(); }));
  EXPECT_FALSE(prompts.page_dialogs->NewestOffersBlock());
}

TEST_F(StalledProcessTest, APageTakingMemoryWithoutEndIsStoppedNearTheLimitAndNotLoadedAgain) {
  struct Case {
    const char* what;
    const char* page;
  };
  const Case cases[] = {{"a script taking 640 MB a second", "/memory"},
                        {"4 MB of gzip that unpack to 2 GB of HTML", "/gzip-bomb"}};
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string side_page = "/page?side" + std::to_string(round++);
    ASSERT_TRUE(Load(*side, side_page));
    const std::size_t side_gets = Gets(side_page);
    testing::ResidentPeak peak;
    main_pane->Navigate(server.Url(c.page));
    // The process is ended near its limit of 2 GB: the pane shows the
    // program's stopped page, in Chinese, and the other pane loads its page
    // again.
    ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "网页已停止"; }, 60));
    EXPECT_NE(Text(*main_pane).find("内存"), std::string::npos) << Text(*main_pane);
    EXPECT_EQ(main_pane->Location(), server.Url(c.page));
    ASSERT_TRUE(RunUntil([&] { return Gets(side_page) > side_gets; }));
    ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*side) == "page " + side_page; }));
    // The stopped page is not loaded again by itself.
    testing::RunFor(2.0);
    EXPECT_EQ(Gets(c.page), 1u);
    EXPECT_LE(peak.bytes() >> 20, 2560u) << "MiB resident at the most";
  }
}

}  // namespace
}  // namespace browser
