// Pop-up windows: a handler hands a pane back, or the default behaviour.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "browser/engine.h"
#include "browser/prompts/external_launch.h"
#include "browser/webkit_pane.h"
#include "browser/webkit_pane_factory.h"
#include "fake_prompts.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::RunUntil;

// The main window's arrangement: a main pane whose pop-ups go to a hidden
// catcher pane.
class PopupTest : public ::testing::Test {
 protected:
  // Only the main pane is put into the window. A pop-up leaves its trace in two places:
  // `new_windows` when the main pane asks for a window, and `caught` when the catcher is about to
  // load the address.
  void SetUp() override {
    main_pane = factory.Create("w");
    catcher = factory.Create("w2");
    window.Put(*main_pane, 0, 0, 800, 600);
    main_pane->OnLoadComplete = [this] { ++main_completes; };
    testing::CatchPopups(*main_pane, *catcher,
                         [this](NewWindowArgs& a) { new_windows.push_back(a.url); });
    catcher->OnBeforeNavigate = [this](BeforeNavigateArgs& a) { caught.push_back(a); };
    // Reports success without starting anything, so a launch is only recorded and no failure
    // notice follows.
    prompts.external->open = [this](const std::string& uri, std::string*) {
      external.push_back(uri);
      return true;
    };
    prompts.notices->read = [this](GtkWindow*, const std::string& text) {
      notices.push_back(text);
    };
  }
  // Both handlers capture the fixture. Clearing them before the members are destroyed keeps a late
  // launch or notice from writing to a vector that is gone.
  void TearDown() override {
    prompts.external->open = {};
    prompts.notices->read = {};
  }
  // Returns void because ASSERT_TRUE leaves the function without a value. A load that never
  // completes fails the test, but the caller's next lines still run.
  void Open(const std::string& path) {
    const int before = main_completes;
    main_pane->Navigate(server.Url(path));
    ASSERT_TRUE(RunUntil([&] { return main_completes > before; }));
  }
  const BeforeNavigateArgs* Caught(const std::string& url) const {
    // The first match wins, and the pointer is good only until `caught` grows or is cleared.
    for (auto& c : caught)
      if (c.url == url) return &c;
    return nullptr;
  }

  testing::TestServer server;
  testing::FakePrompts prompts;
  WebKitPaneFactory factory{prompts.prompts()};
  testing::PaneWindow window;
  // Declared after the factory and the window, so the panes are destroyed before them.
  std::unique_ptr<Pane> main_pane, catcher;
  int main_completes = 0;
  std::vector<std::string> new_windows, external, notices;
  std::vector<BeforeNavigateArgs> caught;
};

TEST_F(PopupTest, WindowOpenIsHandedToTheCatcherWithItsAddress) {
  Open("/opener");
  testing::RunScript(*main_pane, "document.getElementById('open').click()");
  const std::string url = server.Url("/popped?x=1");
  ASSERT_TRUE(RunUntil([&] { return Caught(url); }))
      << "caught: " << ::testing::PrintToString(caught);
  // One entry exactly: the handler is asked once, and with the full address although the page is
  // free to give a relative one.
  EXPECT_EQ(new_windows, (std::vector<std::string>{url}));
  EXPECT_TRUE(Caught(url)->top_level);
  EXPECT_EQ(Caught(url)->method, "GET");
  // The pop-up lives inside the catcher's host, never on its own.
  WebKitWebView* popup = testing::ViewOf(*catcher);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(gtk_widget_is_ancestor(GTK_WIDGET(popup), catcher->Host()));
  // The location may change only after the before-navigate event, so it is waited for separately.
  ASSERT_TRUE(RunUntil([&] { return catcher->Location() == url; }));
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(popup)));
}

TEST_F(PopupTest, PostFormWithBlankTargetCarriesMethodAndBody) {
  Open("/opener");
  testing::RunScript(*main_pane, "document.getElementById('send').click()");
  const std::string url = server.Url("/posted");
  ASSERT_TRUE(RunUntil([&] { return Caught(url); }))
      << "caught: " << ::testing::PrintToString(caught);
  EXPECT_EQ(Caught(url)->method, "POST");
  // The body is passed on still form-encoded: "+" stands for a space and "%26" for "&", so h is
  // really "1&2". Decoding it here would make that "&" look like a separator between fields.
  EXPECT_EQ(Caught(url)->post_data, "a=x+y&h=1%262&t=zz");
  EXPECT_TRUE(Caught(url)->top_level);
  ASSERT_TRUE(RunUntil([&] { return !server.LogStartingWith("POST /posted").empty(); }));
  // The log line ends with the body's length and the body: "a=x+y&h=1%262&t=zz" is 5 + 1 + 7 + 1 +
  // 4 = 18 bytes. This shows the body was really sent, not just reported to the handler.
  EXPECT_EQ(server.LogStartingWith("POST /posted").front(), "POST /posted 18 a=x+y&h=1%262&t=zz");
}

TEST_F(PopupTest, LinkWithBlankTargetIsAPopupToo) {
  Open("/opener");
  testing::RunScript(*main_pane, "document.getElementById('blank').click()");
  ASSERT_TRUE(RunUntil([&] { return Caught(server.Url("/popped?via=link")); }))
      << "caught: " << ::testing::PrintToString(caught);
  EXPECT_TRUE(Caught(server.Url("/popped?via=link"))->top_level);
}

TEST_F(PopupTest, APopupsFrameIsReportedAsAFrame) {
  Open("/opener");
  testing::RunScript(*main_pane, "document.getElementById('framed').click()");
  // The frame's address can come only after the page that holds it, so once it is here the page's
  // own entry must be too.
  ASSERT_TRUE(RunUntil([&] { return Caught(server.Url("/popup-frame")); }))
      << "caught: " << ::testing::PrintToString(caught);
  ASSERT_TRUE(Caught(server.Url("/popup-with-frame")));
  EXPECT_TRUE(Caught(server.Url("/popup-with-frame"))->top_level);
  EXPECT_FALSE(Caught(server.Url("/popup-frame"))->top_level);
}

TEST_F(PopupTest, EachPopupGetsANewViewAndTheOldOneIsDestroyed) {
  Open("/opener");
  testing::RunScript(*main_pane, "document.getElementById('open').click()");
  ASSERT_TRUE(RunUntil([&] { return Caught(server.Url("/popped?x=1")); }))
      << "caught: " << ::testing::PrintToString(caught);
  // Held without a reference on purpose: one taken here would keep the view alive and the check at
  // the end could not succeed.
  WebKitWebView* first = testing::ViewOf(*catcher);
  bool first_gone = false;
  // A weak reference does not keep the view alive; it only calls back when the view goes, and the
  // callback sets the flag. The plus sign turns the lambda into the plain function pointer GLib
  // takes.
  g_object_weak_ref(
      G_OBJECT(first), +[](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; },
      &first_gone);
  caught.clear();
  testing::RunScript(*main_pane, "window.open('/popped?second')");
  ASSERT_TRUE(RunUntil([&] { return Caught(server.Url("/popped?second")); }))
      << "caught: " << ::testing::PrintToString(caught);
  // `first` may already be freed by now, so it is compared as an address and not dereferenced.
  EXPECT_NE(testing::ViewOf(*catcher), first);
  EXPECT_TRUE(RunUntil([&] { return first_gone; }, 5)) << "the replaced view was never finalized";
}

TEST_F(PopupTest, CancelledNewWindowOpensNothing) {
  // Cancelling differs from handing nothing back: the address must not go to the user's browser
  // either, which is why `external` is checked as well as the server's log.
  main_pane->OnNewWindow = [](NewWindowArgs& a) { a.cancel = true; };
  Open("/opener");
  testing::RunScript(*main_pane, "document.getElementById('open').click()");
  testing::RunFor(1.0);
  EXPECT_TRUE(server.LogStartingWith("GET /popped").empty());
  EXPECT_TRUE(external.empty());
}

// With no pane handed back, a web address goes to the user's own browser and
// anything else is dropped.
TEST_F(PopupTest, DefaultBehaviourHandsWebAddressesToTheUsersBrowser) {
  // The first address is relative to the opener page and so becomes an http address of the test
  // server, the only one in the table that may be launched.
  struct Case {
    const char* script;
    bool external;
  } cases[] = {
      {"window.open('/popped?default')", true},
      {"window.open('about:blank')", false},
      {"window.open('')", false},
      {"window.open('javascript:document.title=1')", false},
      {"window.open('data:text/html,x')", false},
      {"window.open('file:///etc/passwd')", false},
  };
  main_pane->OnNewWindow = [](NewWindowArgs&) {};  // hands nothing back
  Open("/opener");
  for (const Case& c : cases) {
    // Emptied for each case, or the launch from the first one would fail those after it.
    external.clear();
    // Every case gets its own click, as one click is good for one launch only. Without it the
    // cases that expect no launch would pass for the wrong reason.
    testing::ClickPane(*main_pane);  // a pop-up that follows the user's click
    testing::RunScript(*main_pane, c.script);
    testing::RunFor(0.3);
    if (c.external)
      EXPECT_EQ(external, (std::vector<std::string>{server.Url("/popped?default")})) << c.script;
    else
      EXPECT_TRUE(external.empty()) << c.script;
  }
  EXPECT_TRUE(server.LogStartingWith("GET /popped").empty()) << "nothing opens inside the program";
  // The catcher has no view until it is given a pop-up, so null shows that none was routed to it.
  EXPECT_EQ(testing::ViewOf(*catcher), nullptr);
}

TEST_F(PopupTest, FailureToStartTheUsersBrowserIsShown) {
  prompts.external->open = [](const std::string&, std::string* error) {
    *error = "no browser";
    return false;
  };
  // No handler at all must lead to the same default as a handler that hands nothing back.
  main_pane->OnNewWindow = nullptr;
  Open("/opener");
  testing::ClickPane(*main_pane);
  testing::RunScript(*main_pane, "window.open('/popped?nobrowser')");
  ASSERT_TRUE(RunUntil([&] { return !notices.empty(); }, 5));
  // The notice has to name both the address that did not open and the launcher's reason.
  EXPECT_NE(notices.front().find("/popped?nobrowser"), std::string::npos) << notices.front();
  EXPECT_NE(notices.front().find("no browser"), std::string::npos) << notices.front();
}

// The showcase's and side panel's pop-ups go to the user's browser: one
// launch per click however many the page opens, none without a click, and
// one failure box at a time.
TEST_F(PopupTest, OneBrowserLaunchPerClickAndOneFailureBoxAtATime) {
  int launches = 0;
  prompts.external->open = [&](const std::string&, std::string* error) {
    ++launches;
    *error = "no browser";
    return false;
  };
  prompts.notices->read = {};  // real message boxes
  auto open_boxes = [] { return test_toplevels::OfType(GTK_TYPE_MESSAGE_DIALOG).size(); };
  main_pane->OnNewWindow = nullptr;
  Open("/storm?n=50");
  testing::RunScript(*main_pane,
                     "setTimeout(() => { for (let i = 0; i < 5; ++i) window.open('/t' + i); }, 0)");
  // The five windows are opened from a timer with no click before them. The wait lets a wrong
  // launch show up before the count is read.
  testing::RunFor(1.0);
  EXPECT_EQ(launches, 0) << "pop-ups without a click launched the browser";
  testing::ClickPane(*main_pane, 100, 100);  // the storm button
  ASSERT_TRUE(RunUntil([&] { return open_boxes() == 1; }, 5));
  // The first box is already open; the extra second is for a second launch or box that might
  // follow it.
  testing::RunFor(1.0);
  // The count runs from the start of the test, so this 1 covers the pop-ups before the click as
  // well.
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(open_boxes(), 1);
  // Another failure while the box is open is not stacked on it.
  OpenInUserBrowser(prompts.prompts(), factory.engine().browser_failure_box(), nullptr,
                    "http://example.invalid/a", nullptr);
  testing::RunFor(0.3);
  EXPECT_EQ(open_boxes(), 1);
  // Once it is closed, the next failure is shown.
  for (GtkWidget* box : test_toplevels::OfType(GTK_TYPE_MESSAGE_DIALOG, false))
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  ASSERT_TRUE(RunUntil([&] { return open_boxes() == 0; }));
  OpenInUserBrowser(prompts.prompts(), factory.engine().browser_failure_box(), nullptr,
                    "http://example.invalid/b", nullptr);
  EXPECT_TRUE(RunUntil([&] { return open_boxes() == 1; }, 5));
  for (GtkWidget* box : test_toplevels::OfType(GTK_TYPE_MESSAGE_DIALOG, false))
    gtk_widget_destroy(box);
}

TEST_F(PopupTest, MutedPaneMutesEveryViewItHosts) {
  // Set while the catcher has no view yet, so the pane must remember the setting and apply it to
  // each view it takes in later.
  catcher->SetMuted(true);
  Open("/opener");
  for (const char* script : {"window.open('/popped?m1')", "window.open('/popped?m2')"}) {
    // Null on the first round and the first pop-up's view on the second, hence the wait for a view
    // that is both present and different.
    WebKitWebView* before = testing::ViewOf(*catcher);
    testing::RunScript(*main_pane, script);
    ASSERT_TRUE(
        RunUntil([&] { return testing::ViewOf(*catcher) && testing::ViewOf(*catcher) != before; }));
    EXPECT_TRUE(webkit_web_view_get_is_muted(testing::ViewOf(*catcher)));
  }
  // Muting belongs to one pane and must not spread to the pane that opened the pop-up.
  EXPECT_FALSE(webkit_web_view_get_is_muted(testing::ViewOf(*main_pane)));
}

}  // namespace
}  // namespace browser
