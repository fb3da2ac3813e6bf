// Pages that would hang the panes, stack windows in front of the user or
// take the engine down: script dialogs nobody can see, print loops, links
// and redirects to files of this computer, frames with huge addresses.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <utility>

#include "browser/dialogs/print_gate.h"
#include "browser/engine.h"
#include "browser/overlays/pane_note.h"
#include "browser/page_scripts/frame_script.h"
#include "browser/prompts/page_dialogs.h"
#include "browser/webkit_pane.h"
#include "browser/webkit_pane_factory.h"
#include "fake_prompts.h"
#include "test_support.h"

namespace browser {

// What the kept reports take, in bytes (text and records, roughly).
struct FrameReportsPeer {
  static std::size_t KeptBytes(const FrameReports& reports) { return reports.kept_bytes_; }
};

namespace {

using testing::RunUntil;

class HostilePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_pane = factory.Create("w");
    catcher = factory.Create("w2");
    window.Put(*main_pane, 0, 0, 700, 500);
    main_pane->OnLoadComplete = [this] { ++main_completes; };
    main_pane->OnLoadError = [this] { ++main_errors; };
    // The main window's capture: the catcher takes the pop-up, the main
    // pane opens its address.
    testing::CatchPopups(*main_pane, *catcher);
    catcher->OnBeforeNavigate = [this](BeforeNavigateArgs& a) {
      if (a.top_level) main_pane->Navigate(a.url);
    };
  }
  void TearDown() override { ClosePrintDialogs(); }
  // The print dialogs on screen.
  static std::vector<GtkWidget*> PrintDialogs() {
    const GType type = g_type_from_name("GtkPrintUnixDialog");
    return type ? test_toplevels::OfType(type) : std::vector<GtkWidget*>{};
  }
  static void ClosePrintDialogs() {
    for (GtkWidget* dialog : PrintDialogs())
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    testing::RunFor(0.2);
  }
  void Open(Pane& pane, const std::string& path) {
    const int before = main_completes;
    pane.Navigate(server.Url(path));
    if (&pane == main_pane.get()) {
      ASSERT_TRUE(RunUntil([&] { return main_completes > before; }));
    }
  }

  testing::TestServer server;
  testing::FakePrompts prompts;
  WebKitPaneFactory factory{prompts.prompts()};
  testing::PaneWindow window;
  std::unique_ptr<Pane> main_pane, catcher;
  int main_completes = 0, main_errors = 0;
};

TEST_F(HostilePageTest, ScriptDialogsOfTheUnseenCatcherAreAnsweredAndNothingWaits) {
  Open(*main_pane, "/dialog-opener");
  testing::RunScript(*main_pane, "document.getElementById('open').click()");
  // The catcher's copy put up alert, confirm and prompt, and got answers.
  ASSERT_TRUE(RunUntil([&] { return !server.LogStartingWith("GET /answered").empty(); }, 10))
      << "the catcher's page waits on a dialog nobody can see";
  EXPECT_EQ(server.LogStartingWith("GET /answered").front().substr(0, 40),
            "GET /answered?confirm=false&prompt=null ");
  // The main pane shows the pop-up's page and goes on answering.
  ASSERT_TRUE(RunUntil([&] { return main_pane->Location() == server.Url("/dialogs"); }, 10));
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "dialogs"; }, 10));
  Open(*main_pane, "/page?after");
  EXPECT_EQ(testing::PageTitle(*main_pane), "page /page?after");
}

// The same kinds in a pane on screen are asked through the program's page
// dialogs, and what the user answers is what the page gets.
TEST_F(HostilePageTest, AShownPagesDialogsAreAskedAndTheUsersAnswersReachIt) {
  struct Case {
    bool accept;
    const char* typed;
    const char* reported;
  };
  const Case cases[] = {{true, "li", "GET /asked?confirm=true&prompt=li "},
                        {false, "li", "GET /asked?confirm=false&prompt=null "}};
  auto& dialogs = *prompts.page_dialogs;
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    Open(*main_pane, "/asks?" + std::to_string(++round));
    using Kind = PageDialog::Kind;
    const std::pair<Kind, const char*> asked[] = {
        {Kind::kAlert, "a"}, {Kind::kConfirm, "c"}, {Kind::kPrompt, "p"}};
    for (const auto& [kind, text] : asked) {
      ASSERT_TRUE(RunUntil([&] { return !dialogs.open.empty(); }));
      EXPECT_EQ(dialogs.open.back()->dialog.kind, kind);
      EXPECT_EQ(dialogs.open.back()->dialog.text, text);
      if (kind == Kind::kPrompt) {
        EXPECT_EQ(dialogs.open.back()->dialog.default_text, "x");
      }
      ASSERT_TRUE(dialogs.AnswerNewest(c.accept, false, c.typed));
    }
    ASSERT_TRUE(
        RunUntil([&] { return server.LogStartingWith("GET /asked").size() == size_t(round); }));
    const std::string report = server.LogStartingWith("GET /asked").back();
    EXPECT_EQ(report.substr(0, std::string(c.reported).size()), c.reported);
  }
}

TEST_F(HostilePageTest, PagesPrintOnlyAfterTheUsersInputOneDialogAtATime) {
  // From a timer, with nobody touching the page: never.
  Open(*main_pane, "/printer#timer");
  testing::RunFor(1.5);
  EXPECT_EQ(PrintDialogs().size(), 0u) << "a page printed by itself";
  // A click that prints five times: one dialog, while the timer goes on.
  testing::ClickPane(*main_pane, 100, 100);
  ASSERT_TRUE(RunUntil([&] { return !PrintDialogs().empty(); }, 5));
  testing::RunFor(1.5);
  EXPECT_EQ(PrintDialogs().size(), 1u);
  // The print key brings that one forward rather than opening another.
  WebKitWebView* view = testing::ViewOf(*main_pane);
  EXPECT_TRUE(PrintIfAllowed(view, PrintCause::kPrintKey));
  EXPECT_EQ(PrintDialogs().size(), 1u);
  // Closed: the page's timer still cannot open one, the print key can.
  ClosePrintDialogs();
  testing::RunFor(5.5);  // past the click's grant
  EXPECT_EQ(PrintDialogs().size(), 0u);
  EXPECT_TRUE(PrintIfAllowed(view, PrintCause::kPrintKey));
  EXPECT_EQ(PrintDialogs().size(), 1u);
}

TEST_F(HostilePageTest, TheUnseenCatcherNeverPrints) {
  catcher->EnsureEngine();
  catcher->Navigate(server.Url("/printer#timer"));
  // The page is there, and its timer asks to print ten times a second.
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*catcher) == "printer"; }));
  testing::RunFor(1.5);
  EXPECT_EQ(PrintDialogs().size(), 0u);
}

// WebKit ends the shared web process on a server's redirect to a file:
// address before it asks the pane anything; links and scripts to such an
// address it refuses itself.
TEST_F(HostilePageTest, FileAddressesAreNeverOpenedAndARedirectThereIsNotReplayed) {
  auto side = factory.Create("w_company");
  window.Put(*side, 710, 0, 180, 500);
  Open(*side, "/page?side");
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*side) == "page /page?side"; }));

  // A link and a script on a page of the web: the page stays.
  Open(*main_pane, "/file-links");
  for (const char* how : {"link", "script"}) {
    testing::RunScript(*main_pane, std::string("document.getElementById('") + how + "').click()");
    testing::RunFor(0.5);
    EXPECT_EQ(main_pane->Location(), server.Url("/file-links")) << how;
    EXPECT_EQ(testing::PageTitle(*main_pane), "file-links") << how;
  }
  // The server's redirect: the pane that asked for it shows its failure
  // page, under the address asked for, and does not ask again.
  main_pane->Navigate(server.Url("/to-file"));
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == "无法打开网页"; }, 15));
  EXPECT_EQ(main_pane->Location(), server.Url("/to-file"));
  // The other pane shows its page again, once; nothing ends a second time.
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*side) == "page /page?side"; }, 15));
  testing::RunFor(2.0);
  EXPECT_EQ(server.LogStartingWith("GET /to-file").size(), 1u) << "the redirect was replayed";
  EXPECT_EQ(server.LogStartingWith("GET /page?side").size(), 2u);
  EXPECT_EQ(testing::PageTitle(*side), "page /page?side") << "a second end stopped the other pane";
  Open(*main_pane, "/page?after");
  EXPECT_EQ(testing::PageTitle(*main_pane), "page /page?after");
}

TEST_F(HostilePageTest, OutsideAddressesKeepThePageAndOnlyClickedMailAndPhoneLeaveTheProgram) {
  std::vector<std::string> launched;
  bool desktop_works = true;
  prompts.external->open = [&](const std::string& uri, std::string* error) {
    launched.push_back(uri);
    if (!desktop_works) *error = "No application is registered as handling this file";
    return desktop_works;
  };
  // No click: a page's own script, and a server's redirect, open nothing.
  Open(*main_pane, "/schemes?by-itself");
  const PaneNote& note = WebKitPane::Of(main_pane.get())->note();
  ASSERT_TRUE(RunUntil(
      [&] { return note.Text().rfind("已阻止网页自行打开：mailto:auto@example.cn", 0) == 0; }, 5));
  const int errors = main_errors, completes = main_completes;
  EXPECT_EQ(errors, 0) << "the page itself loaded";
  main_pane->Navigate(server.Url("/to-custom"));
  ASSERT_TRUE(RunUntil([&] { return main_errors > errors; }, 10))
      << "the redirect's load did not fail";
  testing::RunFor(0.5);
  EXPECT_EQ(main_completes, completes) << "the refused redirect was reported complete";
  EXPECT_EQ(note.Text().rfind("本程序不能打开“velmaro-custom:”开头的地址", 0), 0u) << note.Text();
  EXPECT_EQ(launched, std::vector<std::string>{});
  auto side = factory.Create("w_company");
  window.Put(*side, 710, 0, 198, 500);
  struct Row {
    const char* id;
    const char* address;
    const char* line;  // the start of the pane's line
  } rows[] = {
      {"mailto", "mailto:teacher@example.cn", "已交给系统的邮件程序：mailto:teacher@example.cn"},
      {"tel", "tel:+86-10-1234", "已交给系统的拨号程序：tel:+86-10-1234"},
      {"ssh", nullptr, "本程序不能打开“ssh:”开头的地址：ssh://host.example.cn"},
      {"smb", nullptr, "本程序不能打开“smb:”开头的地址"},
      {"ftp", nullptr, "本程序不能打开“ftp:”开头的地址"},
      {"custom", nullptr, "本程序不能打开“velmaro-custom:”开头的地址"},
      // The engine drops these before it asks; the user is still told.
      {"file", nullptr, "本程序不能打开“file:”开头的地址：file:///etc/hostname"},
      {"data", nullptr, "本程序不能打开“data:”开头的地址"},
  };
  for (Pane* pane : {main_pane.get(), side.get()}) {
    Open(*pane, "/schemes");
    ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*pane) == "schemes"; }));
    const PaneNote& note = WebKitPane::Of(pane)->note();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      SCOPED_TRACE(rows[i].id);
      launched.clear();
      const int completes = main_completes;
      // Each link is a 40 px block below the body's 8 px margin.
      testing::ClickPane(*pane, 20, 8 + 40 * static_cast<int>(i) + 20);
      // The row's own line (the last row's may still show meanwhile).
      ASSERT_TRUE(RunUntil([&] { return note.Text().rfind(rows[i].line, 0) == 0; }, 10))
          << note.Text();
      testing::RunFor(0.5);
      EXPECT_EQ(launched, rows[i].address ? std::vector<std::string>{rows[i].address}
                                          : std::vector<std::string>{});
      EXPECT_EQ(testing::PageTitle(*pane), "schemes") << "the page was replaced";
      EXPECT_EQ(pane->Location(), server.Url("/schemes"));
      EXPECT_EQ(main_completes, completes) << "a load was reported complete";
    }
  }
  // A click with no program for mail says so.
  desktop_works = false;
  Open(*main_pane, "/schemes");
  testing::ClickPane(*main_pane, 20, 28);
  ASSERT_TRUE(RunUntil([&] { return note.Text().rfind("系统中没有可以写邮件的程序", 0) == 0; }, 5))
      << note.Text();
  EXPECT_EQ(testing::PageTitle(*main_pane), "schemes");
  prompts.external->open = {};
}

TEST_F(HostilePageTest, ABlobLinkOpensThePagesOwnBlobAndTellsOfOneLeadingNowhere) {
  const PaneNote& note = WebKitPane::Of(main_pane.get())->note();
  struct Row {
    const char* what;
    int y;              // the link's 40 px block
    const char* title;  // the pane's page after the click
    const char* line;   // the start of the pane's line, or nothing said
    bool failed;
  } rows[] = {
      // The page's own blob is its own to show, in the same pane.
      {"the page's own blob", 28, "blob page", "", false},
      // One it let go fails as a load does, in Chinese.
      {"a blob let go", 68, "无法打开网页", "", true},
      // Another site's the engine drops without a word: the pane says it.
      {"another site's blob", 108, "blob-links", "本程序不能打开“blob:”开头的地址", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Open(*main_pane, "/blob-links");
    const int errors = main_errors;
    testing::ClickPane(*main_pane, 20, row.y);
    ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*main_pane) == row.title; }, 10))
        << testing::PageTitle(*main_pane);
    testing::RunFor(0.6);  // past the wait for a navigation to follow the click
    EXPECT_EQ(note.Text().rfind(row.line, 0), 0u) << note.Text();
    EXPECT_EQ(main_errors - errors, row.failed ? 1 : 0);
    if (!*row.line) {
      EXPECT_EQ(note.Text(), "");
      EXPECT_EQ(main_pane->Location().rfind("blob:http://127.0.0.1", 0), 0u);
    }
  }
}

TEST_F(HostilePageTest, FramesWithHugeAddressesKeepNoHugeReports) {
  auto& reports = factory.engine().frame_reports();
  const std::size_t before = FrameReportsPeer::KeptBytes(reports);
  Open(*main_pane, "/big-frames");
  // The ordinary frame after them is still reported as before.
  ASSERT_TRUE(RunUntil([&] { return reports.FrameFor(server.Url("/page?last")).has_value(); }, 20));
  EXPECT_EQ(*reports.FrameFor(server.Url("/page?last")), "last");
  testing::RunFor(1.0);
  EXPECT_LT(FrameReportsPeer::KeptBytes(reports) - before, std::size_t(256 * 1024))
      << "kept " << FrameReportsPeer::KeptBytes(reports) << " bytes for 60 frames";
}

TEST(FrameReportBounds, ReportsStayUnderTheirBoundHoweverManyArrive) {
  FrameReports reports;
  const std::string huge(1 << 20, 'x');
  for (int i = 0; i < 520; ++i) {
    reports.AddFrame("http://h/" + std::to_string(i) + huge, "f");
    reports.AddDocument("http://h/d" + std::to_string(i) + huge, false);
    NavigationIntent intent;
    intent.url = "http://h/i" + std::to_string(i) + huge;
    intent.method = "GET";
    reports.AddIntent(intent);
    // Ordinary ones, a few KiB each, many of them.
    const std::string url = "http://h/ok" + std::to_string(i) + "?" + std::string(3000, 'y');
    reports.AddFrame(url, "ok");
    reports.AddDocument(url, false);
  }
  EXPECT_LE(FrameReportsPeer::KeptBytes(reports), FrameReports::kMaxKeptBytes);
  const std::string newest = "http://h/ok519?" + std::string(3000, 'y');
  EXPECT_EQ(reports.FrameFor(newest), std::optional<std::string>("ok"));
  EXPECT_TRUE(reports.IsFrameDocument(newest));
  NavigationIntent form;
  form.url = "http://h/form";
  form.method = "POST";
  form.body = "a=1";
  reports.AddIntent(form);
  auto intent = reports.TakeIntent("http://h/form", "POST");
  ASSERT_TRUE(intent);
  EXPECT_EQ(intent->body, "a=1");
}

}  // namespace
}  // namespace browser
