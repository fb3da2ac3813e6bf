// The unit tests run with a real toolkit on an X display: the platform layer
// builds real widgets, only the web engine is scripted.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  platform::Application app;
  std::string error;
  if (!app.Initialize(error)) {
    std::fprintf(stderr, "unit tests need an X display: %s\n", error.c_str());
    return 1;
  }
  app.SetTitle("Velmaro资源平台");
  return RUN_ALL_TESTS();
}
