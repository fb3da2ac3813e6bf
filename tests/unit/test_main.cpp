// The unit tests run with a real toolkit on an X display: the platform layer
// builds real widgets, only the web engine is scripted. Without a display
// they list themselves, and start one of their own to run.
#include <gtest/gtest.h>

#include <cstdio>

#include "own_display.h"
#include "platform/application.h"

int main(int argc, char** argv) {
  const test_display::OwnDisplay own_display(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  if (test_display::OwnDisplay::OnlyListing()) return RUN_ALL_TESTS();
  platform::Application app;
  std::string error;
  if (!app.Initialize(error)) {
    own_display.Restart();
    std::fprintf(stderr, "unit tests need an X display: %s\n", error.c_str());
    return 1;
  }
  app.SetTitle("Velmaro资源平台");
  return RUN_ALL_TESTS();
}
