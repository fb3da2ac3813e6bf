// Runs the browser pane's tests against real WebKit, under the X display
// given in $DISPLAY (without one they list themselves, and start one of
// their own to run), with a temporary home so that no test touches the
// user's own data, cache or Downloads folders.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "own_display.h"

int main(int argc, char** argv) {
  const test_display::OwnDisplay own_display(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (test_display::OwnDisplay::OnlyListing()) return RUN_ALL_TESTS();
  char home_template[] = "/tmp/velmaro-browser-test-XXXXXX";
  const char* home = g_mkdtemp(home_template);
  if (!home) return 2;
  const std::string base = home;
  g_setenv("HOME", home, TRUE);
  g_setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (base + "/data").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), TRUE);
  g_unsetenv("XDG_DOWNLOAD_DIR");
  g_setenv("NO_AT_BRIDGE", "1", TRUE);  // no accessibility bus under Xvfb
  if (!gtk_init_check(&argc, &argv)) {
    const std::string command = "rm -rf '" + base + "'";
    if (std::system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", home);
    own_display.Restart();
    fprintf(stderr, "no X display: set DISPLAY (e.g. start Xvfb :57 and DISPLAY=:57)\n");
    return 2;
  }
  g_set_application_name("Velmaro资源平台");
  const int result = RUN_ALL_TESTS();
  if (!g_getenv("VELMARO_TEST_KEEP_HOME")) {
    const std::string command = "rm -rf '" + base + "'";
    if (std::system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", home);
  }
  return result;
}
