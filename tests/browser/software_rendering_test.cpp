#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "browser/prompts/launch_context.h"
#include "browser/software_rendering.h"

namespace {

struct Variable {
  const char* name;
  const char* ours;  // what the program sets when the user set nothing
};
constexpr Variable kVariables[] = {
    {"GDK_GL", "disable"},
    {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
    {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null/no-render-device"},
};

std::string Or(const char* value) { return value ? value : "(unset)"; }

// In a child process (the choice changes the process's environment for
// good): the user's environment has `user` for every variable (nullptr:
// unset); the program must then see `program`, and a program started for
// the user `others`. Exits 0 when all match, else 1 with the differences.
[[noreturn]] void ChooseAndCheck(const char* user, bool user_set) {
  for (const Variable& v : kVariables) {
    if (user_set)
      g_setenv(v.name, user, TRUE);
    else
      g_unsetenv(v.name);
  }
  browser::ChooseSoftwareRendering();
  support::GRef<GAppLaunchContext> context = browser::OtherProgramLaunchContext();
  gchar** others = g_app_launch_context_get_environment(context.get());
  int failures = 0;
  for (const Variable& v : kVariables) {
    const std::string want_program = user_set ? user : v.ours;
    const std::string want_others = user_set ? user : "(unset)";
    const std::string program = Or(g_getenv(v.name));
    const std::string other = Or(g_environ_getenv(others, v.name));
    if (program != want_program || other != want_others) {
      std::fprintf(stderr, "%s: program %s (want %s), started program %s (want %s)\n", v.name,
                   program.c_str(), want_program.c_str(), other.c_str(), want_others.c_str());
      ++failures;
    }
  }
  g_strfreev(others);
  std::exit(failures ? 1 : 0);
}

}  // namespace

// The program keeps its own process off GL; the user's own choices win, and
// programs started for the user (browser, file opener) get the user's
// environment, not the program's choices.
TEST(SoftwareRenderingTest, ChoosesForItselfOnlyAndLeavesTheUsersChoice) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* what;
    bool user_set;
    const char* user;
  } cases[] = {
      {"the user set none of them", false, nullptr},
      {"the user set each of them", true, "0"},
      {"the user set each of them, empty", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(ChooseAndCheck(c.user, c.user_set), testing::ExitedWithCode(0), "");
  }
}
