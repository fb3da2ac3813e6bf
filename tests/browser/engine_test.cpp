// The shared engine: sandbox, one web process, refused permissions, and
// website data that outlives the program.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "browser/web_engine.h"
#include "browser/webkit_pane_factory.h"
#include "test_support.h"

#ifndef PANE_PROBE
#error "PANE_PROBE must name the pane_probe program"
#endif

namespace browser {
namespace {

using testing::RunUntil;

class EngineTest : public ::testing::Test {
 protected:
  bool Load(Pane& pane, const std::string& path) {
    pane.Navigate(server.Url(path));
    return RunUntil([&] {
      return pane.Location() == server.Url(path) && !webkit_web_view_is_loading(testing::ViewOf(pane));
    });
  }
  testing::TestServer server;
  WebKitPaneFactory factory;
  testing::PaneWindow window;
};

TEST_F(EngineTest, PanesShareOneSandboxedWebProcess) {
  // Under qemu-user bubblewrap cannot make its namespaces, and the tests'
  // set-up turns the sandbox off (scripts/in-arm64-tree): real hardware proves it.
  if (g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS")) GTEST_SKIP() << "the web sandbox is off here";
  auto a = factory.Create("w"), b = factory.Create("w_show"), c = factory.Create("w_company");
  window.Put(*a, 0, 0, 300, 300);
  window.Put(*b, 300, 0, 300, 300);
  window.Put(*c, 600, 0, 200, 300);
  ASSERT_TRUE(Load(*a, "/page?a"));
  ASSERT_TRUE(Load(*b, "/page?b"));
  ASSERT_TRUE(Load(*c, "/page?c"));
  const auto processes = testing::WebProcesses();
  ASSERT_EQ(processes.size(), 1u);
  const auto chain = testing::AncestorNames(processes[0]);
  EXPECT_NE(std::find(chain.begin(), chain.end(), "bwrap"), chain.end())
      << "the web process does not run inside bubblewrap";
  EXPECT_TRUE(webkit_web_context_get_sandbox_enabled(SharedWebEngine().context));
}

TEST_F(EngineTest, PermissionRequestsAreRefused) {
  auto pane = factory.Create("w");
  window.Put(*pane, 0, 0, 400, 300);
  ASSERT_TRUE(Load(*pane, "/geo"));
  // 1 is PERMISSION_DENIED.
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*pane) != "asking"; }, 10));
  EXPECT_EQ(testing::PageTitle(*pane), "denied 1");
}

TEST_F(EngineTest, DataFoldersAreTheProgramsOwn) {
  const std::string data = g_get_user_data_dir(), cache = g_get_user_cache_dir();
  EXPECT_EQ(SharedWebEngine().data_folder, data + "/velmaro");
  EXPECT_EQ(SharedWebEngine().cache_folder, cache + "/velmaro");
}

std::string RunProbe(const std::string& address, const std::string& data_home) {
  const std::string command = "XDG_DATA_HOME='" + data_home + "/data' XDG_CACHE_HOME='" + data_home +
                              "/cache' NO_AT_BRIDGE=1 '" PANE_PROBE "' '" + address + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST_F(EngineTest, CookieSurvivesARestartOfTheProgram) {
  const std::string home = testing::TestHome() + "/restart";
  EXPECT_EQ(RunProbe(server.Url("/showcookie"), home), "cookie:") << "a fresh start has no cookie";
  EXPECT_EQ(RunProbe(server.Url("/setcookie"), home), "set");
  EXPECT_EQ(RunProbe(server.Url("/showcookie"), home), "cookie:session=kept-across-restarts");
  EXPECT_TRUE(g_file_test((home + "/data/velmaro/cookies.sqlite").c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
}  // namespace browser
