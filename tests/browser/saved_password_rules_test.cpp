// What decides where a saved password may go and whether the offer to
// remember one is made: the log-in page's exact origin, the machine's
// switch, the user's "never ask" list.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

#include "browser/passwords/login_page.h"
#include "browser/passwords/never_ask.h"
#include "browser/passwords/offer_switch.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

TEST(LoginPageTest, OnlyThePageItselfOnTheExactOrigin) {
  const LoginPage page("http://127.0.0.1:8300/gaozhong/personal/login.aspx");
  struct Case {
    const char* address;
    bool is_page;
    bool same_origin;
  } cases[] = {
      {"http://127.0.0.1:8300/gaozhong/personal/login.aspx", true, true},
      {"http://127.0.0.1:8300/gaozhong/personal/login.aspx?from=1#top", true, true},
      {"HTTP://127.0.0.1:8300/gaozhong/personal/login.aspx", true, true},
      {"http://127.0.0.1:8300/gaozhong/personal/basic.aspx", false, true},
      {"http://127.0.0.1:8300/gaozhong/personal/login.aspx/", false, true},
      {"http://127.0.0.1:8301/gaozhong/personal/login.aspx", false, false},  // the site's port
      {"http://localhost:8300/gaozhong/personal/login.aspx", false, false},
      {"https://127.0.0.1:8300/gaozhong/personal/login.aspx", false, false},
      {"http://127.0.0.1/gaozhong/personal/login.aspx", false, false},  // port 80
      {"http://127.0.0.1:8300.evil.cn/gaozhong/personal/login.aspx", false, false},
      {"http://user:pw@127.0.0.1:8300/gaozhong/personal/login.aspx", false, false},
      {"data:text/html,<form>", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(page.Is(c.address), c.is_page);
    EXPECT_EQ(page.SameOrigin(c.address), c.same_origin);
  }
  // The scheme's default port is the same origin written either way.
  EXPECT_EQ(OriginOf("http://Portal.example.cn/x"), "http://portal.example.cn:80");
  EXPECT_EQ(OriginOf("http://portal.example.cn:80/y"), "http://portal.example.cn:80");
  EXPECT_EQ(OriginOf("https://portal.example.cn/"), "https://portal.example.cn:443");
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::GChars made(g_dir_make_tmp("velmaro-passwords-XXXXXX", nullptr));
    ASSERT_TRUE(made);
    folder_ = made.get();
  }
  void TearDown() override {
    for (const char* name : {"passwords.conf", "never-ask.conf"})
      g_remove((folder_ + "/" + name).c_str());
    g_rmdir((folder_ + "/sub").c_str());
    g_rmdir(folder_.c_str());
  }
  std::string Write(const char* text) {
    const std::string path = folder_ + "/passwords.conf";
    EXPECT_TRUE(g_file_set_contents(path.c_str(), text, -1, nullptr));
    return path;
  }
  std::string folder_;
};

TEST_F(SettingsFileTest, TheMachinesSwitchOffersAsShippedUnlessSwitchedOff) {
  struct Case {
    const char* text;  // null: no file
    bool offer;
    bool problem;
  } cases[] = {
      {nullptr, true, false},
      {"[passwords]\noffer=true\n", true, false},
      {"[passwords]\noffer=false\n", false, false},
      {"# a note\n[passwords]\n", true, false},
      // Meant as "off" by someone who does not know the file's booleans.
      {"[passwords]\noffer=no\n", false, true},
      {"offer=false\n", false, true},  // no group: not a key file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    const std::string path = c.text ? Write(c.text) : folder_ + "/missing.conf";
    const OfferSwitch read = ReadOfferSwitch(path);
    EXPECT_EQ(read.offer, c.offer);
    EXPECT_EQ(!read.problem.empty(), c.problem) << read.problem;
  }
  // A path that cannot be read as a file (a folder in its place).
  g_mkdir((folder_ + "/sub").c_str(), 0700);
  EXPECT_FALSE(ReadOfferSwitch(folder_ + "/sub").offer);
}

TEST_F(SettingsFileTest, NeverAskIsKeptPerOriginAndUserAcrossRuns) {
  const std::string path = folder_ + "/never-ask.conf";
  std::string error;
  ASSERT_TRUE(NeverAsk(path).Add("http://127.0.0.1:8300", "张老师", error)) << error;
  ASSERT_TRUE(NeverAsk(path).Add("http://127.0.0.1:8300", "li;teacher", error)) << error;
  const NeverAsk later(path);
  EXPECT_TRUE(later.Has("http://127.0.0.1:8300", "张老师"));
  EXPECT_TRUE(later.Has("http://127.0.0.1:8300", "li;teacher"));
  EXPECT_FALSE(later.Has("http://127.0.0.1:8300", "li"));
  EXPECT_FALSE(later.Has("http://127.0.0.1:8301", "张老师"));
}

}  // namespace
}  // namespace browser
