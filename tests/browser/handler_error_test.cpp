// Errors that escape a handler while the WebKit engine is inside one of its
// signals: a form of the platform with one pane whose handlers throw.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <stdexcept>

#include "box_answerer.h"
#include "browser/prompts.h"
#include "browser/webkit_pane_factory.h"
#include "platform/application.h"
#include "platform/form.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::RunUntil;

constexpr const char* kLayout =
    "Form1 TForm1 ClientWidth=640 ClientHeight=480 BorderStyle=bsNone\n"
    "w TWebBrowser Parent=Form1 Left=0 Top=0 Width=640 Height=480 "
    "OnBeforeNavigate2=wBeforeNavigate2 OnDownloadComplete=wDownloadComplete\n";

// The program's factory, keeping the pane it makes for the test to reach.
class KeepingFactory final : public PaneFactory {
 public:
  std::unique_ptr<Pane> Create(const std::string& name) override {
    auto made = webkit_.Create(name);
    pane = made.get();
    return made;
  }
  Pane* pane = nullptr;

 private:
  WebKitPaneFactory webkit_{DesktopPrompts()};
};

class HandlerErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(app.Initialize(error)) << error;
    app.SetTitle("Velmaro资源平台");
    platform::HandlerTable handlers{
        {"wBeforeNavigate2",
         platform::BeforeNavigate2Event([this](platform::Component*, BeforeNavigateArgs& args) {
           if (args.url.find("refuse") != std::string::npos)
             throw BrowserError("无法打开此地址：" + args.url);
         })},
        {"wDownloadComplete", platform::NotifyEvent([this](platform::Component*) { ++completes; })},
    };
    form.LoadLayout(kLayout, "test.layout", handlers, factory);
    app.SetMainForm(&form);
    form.Show();
    pane = factory.pane;
    // Every box is answered from inside its own loop, its text noted.
    answerer = std::make_unique<box_text::BoxAnswerer>();
  }
  void TearDown() override { answerer.reset(); }

  platform::Application app;
  testing::TestServer server;
  KeepingFactory factory;
  platform::Form form{"Form1"};
  Pane* pane = nullptr;
  std::unique_ptr<box_text::BoxAnswerer> answerer;
  int completes = 0;
};

// A box opened inside "decide-policy" would abort the test (the platform
// refuses it); here it comes after the signal, once, and the pane goes on.
TEST_F(HandlerErrorTest, AnErrorInsideDecidePolicyShowsOneBoxAfterTheSignal) {
  pane->Navigate(server.Url("/page?first"));
  ASSERT_TRUE(RunUntil([&] { return completes == 1; }));
  testing::RunScript(*pane, "location.href = '/page?refuse'");
  ASSERT_TRUE(RunUntil([&] { return !answerer->boxes.empty(); }));
  EXPECT_EQ(answerer->texts(),
            std::vector<std::string>{"无法打开此地址：" + server.Url("/page?refuse")});
  // The handler ended where it failed; the navigation it was asked about
  // goes ahead as the engine decided, and the pane keeps working.
  ASSERT_TRUE(
      RunUntil([&] { return pane->Location() == server.Url("/page?refuse") && completes == 2; }));
  pane->Navigate(server.Url("/page?after"));
  ASSERT_TRUE(RunUntil([&] { return pane->Location() == server.Url("/page?after"); }));
  EXPECT_EQ(answerer->boxes.size(), 1u);
  EXPECT_EQ(app.boxes_shown(), 1);
}

}  // namespace
}  // namespace browser
