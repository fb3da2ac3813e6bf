// The test programs list their tests without a display (ctest asks for the
// list before it runs any of them) and run on a display of their own when
// they are given none: they start again under scripts/with-display, which
// brings up a virtual one with a small window manager for their time.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace test_display {

class OwnDisplay {
 public:
  // Before testing::InitGoogleTest, which takes its flags out of argv.
  OwnDisplay(int argc, char** argv) : arguments_(argv, argv + argc) {}

  // After testing::InitGoogleTest: only the list of tests is asked for.
  static bool OnlyListing() { return GTEST_FLAG_GET(list_tests); }

  // Starts this test program again, with the same arguments, on a display
  // of its own. Returns only when it cannot (or already did, and the
  // display it got did not work either), having said why.
  void Restart() const {
    if (getenv(kStarted)) {
      std::fprintf(stderr, "the tests' own display does not work either\n");
      return;
    }
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
      std::perror("/proc/self/exe");
      return;
    }
    self[length] = '\0';
    setenv(kStarted, "1", 1);
    std::vector<std::string> words{"python3", WITH_DISPLAY, "--own", self};
    words.insert(words.end(), arguments_.begin() + 1, arguments_.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fprintf(stderr, "no X display: the tests start one of their own\n");
    execvp(argv[0], argv.data());
    std::perror("python3 " WITH_DISPLAY);
  }

 private:
  static constexpr const char* kStarted = "VELMARO_TESTS_OWN_DISPLAY";
  std::vector<std::string> arguments_;
};

}  // namespace test_display
