// What only the WebKit engine shows of the pane's events: the request's
// details, frames, cancelling, pages that close or upload. What both engines
// share is in pane_contract_test.cpp.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "browser/prompts.h"
#include "browser/webkit_pane.h"
#include "browser/webkit_pane_factory.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::PaneWindow;
using testing::RunUntil;
using testing::TestServer;

// Drives a WebKit pane in a window against a test server and checks what it reports about
// navigations, frames, cancelling, window.close and file uploads. The fixture's callbacks append
// to `events`, and the arguments of each navigation are also kept in `navigations`. A test acts
// through Navigate or an injected script, then waits with Loaded or RunUntil until the recorded
// state shows the result. Nothing is cleared between steps, so a test that passes through several
// addresses tells them apart by URL, through NavigationTo.
class PaneEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pane = factory.Create("w");
    window.Put(*pane, 0, 0, 800, 600);
    pane->OnBeforeNavigate = [this](BeforeNavigateArgs& a) {
      events.push_back("before " + a.url);
      // Keeps a copy, so the arguments can still be checked after the callback has returned.
      navigations.push_back(a);
    };
    pane->OnLoadBegin = [this] { events.push_back("begin"); };
    pane->OnLoadComplete = [this] {
      events.push_back("complete");
      ++completes;
    };
  }
  // Waits for the pane's next load to complete.
  bool Loaded(int count = 1) {
    // Counts from the moment of the call: with 2 loads done and count 1 the target is 3. Call it
    // right after Navigate, since a load that finished earlier is not counted.
    const int target = completes + count;
    return RunUntil([&] { return completes >= target; });
  }
  const BeforeNavigateArgs* NavigationTo(const std::string& url) const {
    // The earliest match wins. The pointer leads into the vector, which may move when the next
    // navigation is added, so look the address up again instead of keeping it.
    for (auto& n : navigations)
      if (n.url == url) return &n;
    return nullptr;
  }

  TestServer server;
  WebKitPaneFactory factory{DesktopPrompts()};
  PaneWindow window;
  std::unique_ptr<Pane> pane;
  std::vector<std::string> events;
  std::vector<BeforeNavigateArgs> navigations;
  int completes = 0;
};

TEST_F(PaneEventsTest, NavigationRaisesBeforeNavigateThenBeginThenComplete) {
  const std::string url = server.Url("/page?n=1");
  pane->Navigate(url);
  ASSERT_TRUE(Loaded());
  // Comparing the whole list also catches an event raised twice or one that should not be there.
  ASSERT_EQ(events, (std::vector<std::string>{"before " + url, "begin", "complete"}));
  const BeforeNavigateArgs& args = navigations.front();
  EXPECT_TRUE(args.top_level);
  EXPECT_EQ(args.target_frame, "");
  EXPECT_EQ(args.method, "GET");
  EXPECT_EQ(args.post_data, "");
  EXPECT_NE(args.headers.find("Accept: "), std::string::npos) << args.headers;
  EXPECT_EQ(pane->Location(), url);
  EXPECT_EQ(server.LogStartingWith("GET /page?n=1").size(), 1u);
}

TEST_F(PaneEventsTest, FramesAreToldApartFromTheTopPage) {
  pane->Navigate(server.Url("/frames"));
  ASSERT_TRUE(Loaded());
  ASSERT_TRUE(RunUntil([&] { return NavigationTo(server.Url("/inner2")); }))
      << ::testing::PrintToString(navigations);
  // NavigationTo gives null for an address not seen, so each lookup is asserted before it is
  // dereferenced.
  ASSERT_TRUE(NavigationTo(server.Url("/frames"))) << ::testing::PrintToString(navigations);
  EXPECT_TRUE(NavigationTo(server.Url("/frames"))->top_level);
  ASSERT_TRUE(NavigationTo(server.Url("/inner"))) << ::testing::PrintToString(navigations);
  EXPECT_FALSE(NavigationTo(server.Url("/inner"))->top_level);
  EXPECT_FALSE(NavigationTo(server.Url("/inner2"))->top_level);
  EXPECT_EQ(NavigationTo(server.Url("/inner2"))->target_frame, "side");

  // A link aimed at the named frame.
  testing::RunScript(*pane, "document.getElementById('into-frame').click()");
  ASSERT_TRUE(RunUntil([&] { return NavigationTo(server.Url("/inner3")); }))
      << ::testing::PrintToString(navigations);
  EXPECT_FALSE(NavigationTo(server.Url("/inner3"))->top_level);
  EXPECT_EQ(NavigationTo(server.Url("/inner3"))->target_frame, "side");

  // A frame's own script moving the frame on.
  testing::RunScript(*pane, "frames[0].eval(\"location.href = '/inner-moved'\")");
  // The eval belongs to the frame's own window, so `location` there is the frame's and not the
  // page's.
  ASSERT_TRUE(RunUntil([&] { return NavigationTo(server.Url("/inner-moved")); }))
      << ::testing::PrintToString(navigations);
  EXPECT_FALSE(NavigationTo(server.Url("/inner-moved"))->top_level);

  // The page's own script moving the top page on.
  testing::RunScript(*pane, "location.href = '/page?from=script'");
  ASSERT_TRUE(RunUntil([&] { return NavigationTo(server.Url("/page?from=script")); }))
      << ::testing::PrintToString(navigations);
  EXPECT_TRUE(NavigationTo(server.Url("/page?from=script"))->top_level);
}

TEST_F(PaneEventsTest, CancelledNavigationNeverReachesTheServer) {
  // Replaces the fixture's handler, so nothing is added to `navigations` in this test.
  pane->OnBeforeNavigate = [](BeforeNavigateArgs& a) { a.cancel = true; };
  pane->Navigate(server.Url("/page?cancelled"));
  // A request that must not come cannot be waited for; the fixed second gives one that slipped
  // through time to reach the log.
  testing::RunFor(1.0);
  EXPECT_TRUE(server.LogStartingWith("GET /page?cancelled").empty());
}

TEST_F(PaneEventsTest, WindowCloseFromThePageClosesNothing) {
  pane->Navigate(server.Url("/opener"));
  ASSERT_TRUE(Loaded());
  WebKitWebView* view = testing::ViewOf(*pane);
  testing::RunScript(*pane, "window.close()");
  testing::RunFor(0.5);
  EXPECT_EQ(testing::ViewOf(*pane), view);
  EXPECT_TRUE(gtk_widget_is_ancestor(GTK_WIDGET(view), pane->Host()));
  EXPECT_EQ(testing::PageTitle(*pane), "opener");
}

TEST_F(PaneEventsTest, FileInputOpensAFileChooserWhoseChoiceReachesThePage) {
  pane->Navigate(server.Url("/upload"));
  ASSERT_TRUE(Loaded());
  const std::string path = testing::TestHome() + "/教案.txt";
  ASSERT_TRUE(g_file_set_contents(path.c_str(), "lesson", -1, nullptr));
  testing::RunScript(*pane, "document.getElementById('file').click()");
  GtkWidget* chooser = nullptr;
  ASSERT_TRUE(RunUntil(
      [&] {
        // The chooser is a window of its own, so it is looked for among the toplevels and not
        // inside the pane.
        const auto choosers = test_toplevels::OfType(GTK_TYPE_FILE_CHOOSER);
        if (!choosers.empty()) chooser = choosers.back();
        return chooser != nullptr;
      },
      10))
      << "no file chooser appeared";
  // The chooser selects a file only once it has read the folder.
  ASSERT_TRUE(RunUntil(
      [&] {
        // Selects again on every round, because a selection made too early does not hold.
        gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(chooser), path.c_str());
        testing::RunFor(0.1);
        // Null while nothing is selected; otherwise the string is ours to free.
        gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        const bool ok = chosen && path == chosen;
        g_free(chosen);
        return ok;
      },
      10));
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(RunUntil(
      [&] {
        return testing::PageTitle(*pane) == "upload" &&
               testing::RunScriptValue(*pane, "document.getElementById('file').files.length") ==
                   "1";
      },
      10));
  // The page is given the bare file name, without its folder, and the Chinese characters must
  // survive the trip.
  EXPECT_EQ(testing::RunScriptValue(*pane, "document.getElementById('file').files[0].name"),
            "教案.txt");
}

}  // namespace
}  // namespace browser
