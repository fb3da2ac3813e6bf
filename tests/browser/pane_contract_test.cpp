// The pane contract: the same cases against both engines, so that the
// scripted engine the main window's tests rely on behaves as WebKit does.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/prompts.h"
#include "browser/scripted_pane.h"
#include "browser/webkit_pane.h"
#include "browser/webkit_pane_factory.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::RunUntil;

// What a case needs of an engine beyond the pane interface: where its pages
// are, how a page asks for a new window, and the engine's own widget.
struct ScriptedEngine {
  // Becomes the suite's suffix through EngineNames, so a failure names the engine:
  // PaneContract/Scripted.
  static constexpr const char* kName = "Scripted";
  std::string Url(const std::string& path) const { return "http://scripted.test" + path; }
  void AskForNewWindow(Pane& opener, const std::string& url) {
    ScriptedPane::Of(&opener)->RaiseNewWindow(url);
  }
  GtkWidget* EngineWidget(Pane& pane) { return ScriptedPane::Of(&pane)->page(); }
  bool EngineMuted(Pane& pane) { return ScriptedPane::Of(&pane)->muted(); }
  ScriptedPaneFactory factory;
};

// Real pages from a local test server, with new windows asked for by script in the page. Offers
// the same members as ScriptedEngine, which the typed cases call without knowing the engine.
struct WebKitEngine {
  static constexpr const char* kName = "WebKit";
  std::string Url(const std::string& path) const { return server.Url(path); }
  void AskForNewWindow(Pane& opener, const std::string& url) {
    // The address goes into a single-quoted script string, so it must not contain a quote.
    testing::RunScript(opener, "window.open('" + url + "')");
  }
  GtkWidget* EngineWidget(Pane& pane) { return GTK_WIDGET(ViewOf(pane)); }
  bool EngineMuted(Pane& pane) { return webkit_web_view_get_is_muted(ViewOf(pane)); }
  testing::TestServer server;
  WebKitPaneFactory factory{DesktopPrompts()};
};

// Fixture shared by both engines: a pane in a window, its top-level events logged as words, and
// helpers that run one load and state the events expected of it.
template <typename Engine>
class PaneContract : public ::testing::Test {
 protected:
  void SetUp() override {
    pane = engine.factory.Create("w");
    window.Put(*pane, 0, 0, 640, 480);
    Log(*pane, events);
  }
  // Keeps a reference to `log`, so the list must be alive whenever the pane raises an event.
  void Log(Pane& p, std::vector<std::string>& log) {
    p.OnBeforeNavigate = [&log](BeforeNavigateArgs& a) {
      // Frames' navigations are left out; the expected lists hold the top page's alone.
      if (a.top_level) log.push_back("before " + a.url);
    };
    p.OnLoadBegin = [&log] { log.push_back("begin"); };
    // Errors are not logged: a load that fails leaves Load() waiting until RunUntil gives up.
    p.OnLoadComplete = [&log] { log.push_back("complete"); };
  }
  // Runs `request` and waits until its load has completed; the events it raised.
  template <typename F>
  std::vector<std::string> Load(F request) {
    // Without this the "complete" of the previous load would end the wait at once.
    events.clear();
    request();
    EXPECT_TRUE(RunUntil([&] { return !events.empty() && events.back() == "complete"; }));
    return events;
  }
  static std::vector<std::string> Loaded(const std::string& url) {
    return {"before " + url, "begin", "complete"};
  }

  // Declared first and so destroyed last: the server and factory outlive the window and the pane.
  Engine engine;
  testing::PaneWindow window;
  std::unique_ptr<Pane> pane;
  std::vector<std::string> events;
};

struct EngineNames {
  template <typename T>
  static std::string GetName(int) {
    return T::kName;
  }
};
using Engines = ::testing::Types<ScriptedEngine, WebKitEngine>;
TYPED_TEST_SUITE(PaneContract, Engines, EngineNames);

TYPED_TEST(PaneContract, AFreshPaneHasNoPageAndRefusesHistoryAndReload) {
  // The fixture is a dependent base in a typed test, so its members are reached through `this`.
  Pane& pane = *this->pane;
  EXPECT_EQ(pane.Location(), "");
  EXPECT_THROW(pane.GoBack(), BrowserError);
  EXPECT_THROW(pane.GoForward(), BrowserError);
  EXPECT_THROW(pane.Refresh(), BrowserError);
  // Gives an event raised late by one of the refused calls time to show up.
  testing::RunFor(0.2);
  EXPECT_TRUE(this->events.empty());
}

TYPED_TEST(PaneContract, AddressesNoEngineCanOpenAreRefused) {
  for (const char* address : {"", "not an address", "//no-scheme/path", "http://exa mple.com/",
                              "http:///path", "http://host:65536/", "http://[::1/", "1http://x/"})
    EXPECT_THROW(this->pane->Navigate(address), BrowserError) << "'" << address << "'";
  testing::RunFor(0.2);
  EXPECT_TRUE(this->events.empty());
}

// The server's business: escapes of another encoding than UTF-8 (a GBK
// query, as Chinese sites send) or of no character at all.
TYPED_TEST(PaneContract, AnyEscapesInPathAndQueryAreOpened) {
  for (const char* path : {"/page?q=%D6%D0%CE%C4", "/page%E4%B8", "/page?nul=%00"}) {
    const std::string url = this->engine.Url(path);
    EXPECT_EQ(this->Load([&] { this->pane->Navigate(url); }), this->Loaded(url)) << path;
    // The escapes come back as they were given, neither decoded nor repaired.
    EXPECT_EQ(this->pane->Location(), url);
  }
}

TYPED_TEST(PaneContract, NavigateBackForwardAndReloadMoveTheLocationWithEventsInOrder) {
  Pane& pane = *this->pane;
  const std::string a = this->engine.Url("/page?a"), b = this->engine.Url("/page?b");
  EXPECT_EQ(this->Load([&] { pane.Navigate(a); }), this->Loaded(a));
  EXPECT_EQ(pane.Location(), a);
  EXPECT_THROW(pane.GoBack(), BrowserError) << "one page: nothing before it";
  EXPECT_EQ(this->Load([&] { pane.Navigate(b); }), this->Loaded(b));
  EXPECT_THROW(pane.GoForward(), BrowserError) << "the newest page: nothing after it";

  // Moving through history raises the same three events as a fresh load, with the address of the
  // page moved to.
  EXPECT_EQ(this->Load([&] { pane.GoBack(); }), this->Loaded(a));
  EXPECT_EQ(pane.Location(), a);
  EXPECT_EQ(this->Load([&] { pane.GoForward(); }), this->Loaded(b));
  EXPECT_EQ(pane.Location(), b);
  EXPECT_EQ(this->Load([&] { pane.Refresh(); }), this->Loaded(b));
  EXPECT_EQ(pane.Location(), b);
}

TYPED_TEST(PaneContract, ANewWindowIsHostedInThePaneHandedBack) {
  Pane& opener = *this->pane;
  // Made by the same factory but not put in a window; the opener's handler below hands it over.
  std::unique_ptr<Pane> catcher = this->engine.factory.Create("w2");
  std::vector<std::string> caught;
  this->Log(*catcher, caught);
  // EnsureEngine() returns the pane itself, so its engine exists by the time the pane is handed
  // back for the new window.
  opener.OnNewWindow = [&](NewWindowArgs& args) { args.pane = catcher->EnsureEngine(); };
  const std::string page = this->engine.Url("/opener");
  // The opener needs a page first, both to run the script and to have a location that must stay
  // unchanged.
  this->Load([&] { opener.Navigate(page); });

  const std::string popup = this->engine.Url("/popped?x=1");
  this->engine.AskForNewWindow(opener, popup);
  // Location and "complete" are both awaited, since the location can change before the load ends.
  ASSERT_TRUE(RunUntil([&] {
    return catcher->Location() == popup && !caught.empty() && caught.back() == "complete";
  }));
  EXPECT_EQ(caught, this->Loaded(popup));
  EXPECT_TRUE(gtk_widget_is_ancestor(this->engine.EngineWidget(*catcher), catcher->Host()));
  EXPECT_EQ(opener.Location(), page);
}

// Set before the engine is made, it holds for the engine made later.
TYPED_TEST(PaneContract, TheEngineVisiblePropertyIsTheEnginesOwn) {
  Pane& pane = *this->pane;
  pane.SetEngineVisible(false);
  ASSERT_EQ(pane.EnsureEngine(), &pane);
  EXPECT_FALSE(gtk_widget_get_visible(this->engine.EngineWidget(pane)));
  EXPECT_TRUE(gtk_widget_get_visible(pane.Host())) << "the pane itself stays shown";
  pane.SetEngineVisible(true);
  EXPECT_TRUE(gtk_widget_get_visible(this->engine.EngineWidget(pane)));
  // Hiding must also work once the engine exists, not just as a setting kept for later.
  pane.SetEngineVisible(false);
  EXPECT_FALSE(gtk_widget_get_visible(this->engine.EngineWidget(pane)));
}

TYPED_TEST(PaneContract, MutingReachesTheEngineMadeLater) {
  Pane& pane = *this->pane;
  pane.SetMuted(true);
  pane.EnsureEngine();
  EXPECT_TRUE(this->engine.EngineMuted(pane));
  pane.SetMuted(false);
  EXPECT_FALSE(this->engine.EngineMuted(pane));
}

TYPED_TEST(PaneContract, TheHostHoldsEveryWidgetTheEngineMakes) {
  Pane& pane = *this->pane;
  // The host must have a GdkWindow of its own rather than draw on its parent's.
  EXPECT_TRUE(gtk_widget_get_has_window(pane.Host()));
  pane.EnsureEngine();
  this->Load([&] { pane.Navigate(this->engine.Url("/page?host")); });
  GtkWidget* engine_widget = this->engine.EngineWidget(pane);
  ASSERT_NE(engine_widget, nullptr);
  EXPECT_TRUE(gtk_widget_is_ancestor(engine_widget, pane.Host()));
}

}  // namespace
}  // namespace browser
