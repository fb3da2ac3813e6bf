// One program per user: the private runtime folder, the claim, the handover
// to the running program, stale sockets and programs that do not answer.
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

#include "platform/runtime_folder.h"
#include "platform/single_instance.h"

using platform::SingleInstance;
using Outcome = SingleInstance::Outcome;

namespace {

// A temporary folder, mode 0700, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    gchar* made = g_dir_make_tmp("velmaro-instance-XXXXXX", nullptr);
    path_ = made ? made : "";
    g_free(made);
  }
  ~TempFolder() {
    const std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << path_;
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

int Mode(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// Claims from a second thread, as a later start would from its own
// process, while this thread runs the main loop of the running program.
Outcome ClaimWhileRunning(SingleInstance& later, const std::string& folder,
                          const std::string& startup_id, std::string& error) {
  auto claim =
      std::async(std::launch::async, [&] { return later.Claim(folder, startup_id, error); });
  while (claim.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
    g_main_context_iteration(nullptr, FALSE);
  return claim.get();
}

}  // namespace

TEST(RuntimeFolder, TakesOnlyAFolderNoOneElseCanEnter) {
  TempFolder runtime, cache;
  const std::string fallback = cache / "velmaro-runtime";
  std::string problem;

  EXPECT_EQ(
      platform::PrivateRuntimeFolder(runtime.path().c_str(), cache.path(), "velmaro", problem),
      runtime.path());
  EXPECT_EQ(problem, "");

  struct Case {
    const char* what;
    const char* runtime;
    bool warned;
  };
  for (const Case& c : {Case{"unset", nullptr, false}, Case{"relative", "run/user", true}}) {
    EXPECT_EQ(platform::PrivateRuntimeFolder(c.runtime, cache.path(), "velmaro", problem), fallback)
        << c.what;
    EXPECT_EQ(!problem.empty(), c.warned) << c.what << ": " << problem;
    EXPECT_EQ(Mode(fallback), 0700) << c.what;
  }

  chmod(runtime.path().c_str(), 0755);  // others may look in: not private
  EXPECT_EQ(
      platform::PrivateRuntimeFolder(runtime.path().c_str(), cache.path(), "velmaro", problem),
      fallback);
  EXPECT_NE(problem.find("XDG_RUNTIME_DIR"), std::string::npos) << problem;

  // A cache folder not made yet is made, for this user alone.
  const std::string fresh = cache / "not/yet";
  EXPECT_EQ(platform::PrivateRuntimeFolder(nullptr, fresh, "velmaro", problem),
            fresh + "/velmaro-runtime")
      << problem;
  EXPECT_EQ(Mode(fresh), 0700);
}

TEST(RuntimeFolder, RefusesAFallbackSomeoneElseCouldHavePrepared) {
  TempFolder cache, elsewhere;
  const std::string fallback = cache / "velmaro-runtime";
  std::string problem;

  // A cache folder that others may write to: anyone could have made the fallback.
  chmod(cache.path().c_str(), 01777);
  EXPECT_EQ(platform::PrivateRuntimeFolder(nullptr, cache.path(), "velmaro", problem), "");
  EXPECT_NE(problem.find(cache.path()), std::string::npos) << problem;
  chmod(cache.path().c_str(), 0700);

  ASSERT_EQ(mkdir(fallback.c_str(), 0777), 0);
  chmod(fallback.c_str(), 0777);
  EXPECT_EQ(platform::PrivateRuntimeFolder(nullptr, cache.path(), "velmaro", problem), "");
  EXPECT_NE(problem, "");

  rmdir(fallback.c_str());
  ASSERT_EQ(symlink(elsewhere.path().c_str(), fallback.c_str()),
            0);  // a private folder, through a link
  EXPECT_EQ(platform::PrivateRuntimeFolder(nullptr, cache.path(), "velmaro", problem), "");
  EXPECT_NE(problem, "");

  EXPECT_EQ(platform::PrivateRuntimeFolder(nullptr, "", "velmaro", problem), "");  // no home at all
  EXPECT_NE(problem, "");

  if (getuid() == 0) {  // only root can hand a folder to another user
    unlink(fallback.c_str());
    ASSERT_EQ(mkdir(fallback.c_str(), 0700), 0);
    ASSERT_EQ(chown(fallback.c_str(), 54321, 54321), 0);
    EXPECT_EQ(platform::PrivateRuntimeFolder(nullptr, cache.path(), "velmaro", problem), "");
    EXPECT_NE(problem.find("另一个用户"), std::string::npos) << problem;
    ASSERT_EQ(chown(cache.path().c_str(), 54321, 54321), 0);
    EXPECT_EQ(platform::PrivateRuntimeFolder(nullptr, cache.path(), "velmaro", problem), "");
    EXPECT_NE(problem.find("另一个用户"), std::string::npos) << problem;
  }
}

TEST(SingleInstance, ALaterStartBringsTheRunningWindowForwardWithItsStartupId) {
  TempFolder folder;
  SingleInstance running("velmaro");
  std::string error;
  ASSERT_EQ(running.Claim(folder.path(), "", error), Outcome::kFirst) << error;
  std::vector<std::string> asked;
  running.on_activate = [&](const std::string& id) {
    asked.push_back(id);
    return true;
  };

  SingleInstance later("velmaro");
  EXPECT_EQ(ClaimWhileRunning(later, folder.path(), "desk-42_TIME1234", error),
            Outcome::kHandedOver)
      << error;
  SingleInstance third("velmaro");
  // An id of a strange shape is not passed on; the window still comes forward.
  EXPECT_EQ(ClaimWhileRunning(third, folder.path(), "bad id\x01", error), Outcome::kHandedOver)
      << error;
  EXPECT_EQ(asked, (std::vector<std::string>{"desk-42_TIME1234", ""}));
  EXPECT_TRUE(running.holds());
  EXPECT_FALSE(later.holds());
}

TEST(SingleInstance, TheSocketOfAKilledProgramNeverBlocksAStart) {
  TempFolder folder;
  // What a killed program leaves: its lock file (the lock went with it) and
  // a socket nobody listens on.
  close(open((folder / "velmaro.lock").c_str(), O_CREAT | O_RDWR, 0600));
  int dead = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (folder / "velmaro.socket").c_str());
  ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(dead);

  SingleInstance next("velmaro");
  std::string error;
  ASSERT_EQ(next.Claim(folder.path(), "", error), Outcome::kFirst) << error;
  next.on_activate = [](const std::string&) { return true; };
  SingleInstance later("velmaro");
  EXPECT_EQ(ClaimWhileRunning(later, folder.path(), "", error), Outcome::kHandedOver) << error;

  next.Release();  // the window closed: the socket goes, the next start runs
  EXPECT_FALSE(g_file_test((folder / "velmaro.socket").c_str(), G_FILE_TEST_EXISTS));
  SingleInstance after("velmaro");
  EXPECT_EQ(after.Claim(folder.path(), "", error), Outcome::kFirst) << error;
}

TEST(SingleInstance, AProgramWithoutItsWindowLetsTheLaterStartRunInItsPlace) {
  TempFolder folder;
  SingleInstance running("velmaro");  // still finishing work, its window closed
  std::string error;
  ASSERT_EQ(running.Claim(folder.path(), "", error), Outcome::kFirst);
  running.on_activate = [](const std::string&) { return false; };

  SingleInstance later("velmaro");
  EXPECT_EQ(ClaimWhileRunning(later, folder.path(), "", error), Outcome::kFirst) << error;
  EXPECT_FALSE(running.holds());
  EXPECT_TRUE(later.holds());
}

TEST(SingleInstance, AProgramThatHoldsTheLockButNeverAnswersIsReported) {
  TempFolder folder;
  // Holds the lock and takes connections but never reads them.
  const int lock = open((folder / "velmaro.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const int mute = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (folder / "velmaro.socket").c_str());
  ASSERT_EQ(bind(mute, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(mute, 4), 0);

  SingleInstance later("velmaro");
  later.set_answer_timeout_ms(300);
  std::string error;
  EXPECT_EQ(later.Claim(folder.path(), "", error), Outcome::kNoAnswer);
  EXPECT_NE(error, "");
  EXPECT_FALSE(later.holds());
  close(mute);
  close(lock);
}

TEST(SingleInstance, AFolderWhoseSocketPathIsTooLongRunsAlone) {
  TempFolder folder;
  const std::string deep = folder / std::string(120, 'd');
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  SingleInstance alone("velmaro");
  std::string error;
  EXPECT_EQ(alone.Claim(deep, "", error), Outcome::kAlone);
  EXPECT_NE(error.find("velmaro.socket"), std::string::npos) << error;
}

TEST(SingleInstance, OutOfDescriptorsItPausesQuietlyAndAnswersOnceTheyFreeUp) {
  TempFolder folder;
  SingleInstance running("velmaro");
  std::string error;
  ASSERT_EQ(running.Claim(folder.path(), "", error), Outcome::kFirst) << error;
  running.on_activate = [](const std::string&) { return true; };

  // Silent connections wait in the queue; then every descriptor is taken.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (folder / "velmaro.socket").c_str());
  std::vector<int> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(connect(held.back(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  rlimit low = limit;
  low.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  for (int fd; (fd = dup(0)) >= 0;) held.push_back(fd);
  ASSERT_EQ(errno, EMFILE);

  static std::vector<std::string> printed;
  printed.clear();
  GPrintFunc before = g_set_printerr_handler([](const gchar* text) { printed.emplace_back(text); });
  int turns = 0;
  bool over = false;
  g_timeout_add(
      500,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &over);
  while (!over) {
    g_main_context_iteration(nullptr, TRUE);
    ++turns;
  }
  g_set_printerr_handler(before);
  // Out of descriptors, a busy loop turns thousands of times in half a second.
  EXPECT_LT(turns, 40);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(printed[0].find("accept"), std::string::npos) << printed[0];

  for (int fd : held) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  SingleInstance later("velmaro");
  EXPECT_EQ(ClaimWhileRunning(later, folder.path(), "", error), Outcome::kHandedOver) << error;
}

TEST(SingleInstance, ConnectionsThatSayNothingHoldOnlyAFewDescriptors) {
  TempFolder folder;
  SingleInstance running("velmaro");
  std::string error;
  ASSERT_EQ(running.Claim(folder.path(), "", error), Outcome::kFirst) << error;
  running.on_activate = [](const std::string&) { return true; };
  const auto open_descriptors = [] {
    GDir* dir = g_dir_open("/proc/self/fd", 0, nullptr);
    int n = 0;
    while (g_dir_read_name(dir)) ++n;
    g_dir_close(dir);
    return n;
  };

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (folder / "velmaro.socket").c_str());
  std::vector<int> flood;
  for (int i = 0; i < 14; ++i) {  // within the socket's queue
    flood.push_back(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ASSERT_EQ(connect(flood.back(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << i;
  }
  const int before = open_descriptors();
  for (int i = 0; i < 200; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_LE(open_descriptors() - before, 8) << "descriptors the silent connections took";

  // They are let go after a while; a later start is answered then.
  SingleInstance later("velmaro");
  EXPECT_EQ(ClaimWhileRunning(later, folder.path(), "", error), Outcome::kHandedOver) << error;
  for (int fd : flood) close(fd);
}

// Another user may connect as fast as the program refuses: one line a
// period, and the next line counts those not said.
TEST(SingleInstance, RefusedConnectionsOfAnotherUserAreSaidOnceAPeriod) {
  if (getuid() != 0) GTEST_SKIP() << "only root can connect as another user";
  TempFolder folder;
  chmod(folder.path().c_str(), 0755);
  SingleInstance running("velmaro");
  running.set_refused_log_period_ms(400);
  std::string error;
  ASSERT_EQ(running.Claim(folder.path(), "", error), Outcome::kFirst) << error;
  running.on_activate = [](const std::string&) { return true; };
  const std::string socket_path = folder / "velmaro.socket";
  chmod(socket_path.c_str(), 0777);

  static std::vector<std::string> printed;
  printed.clear();
  GPrintFunc before = g_set_printerr_handler([](const gchar* text) { printed.emplace_back(text); });
  // A burst of connections from another user, until each has been refused.
  const auto flood = [&](int count) {
    const pid_t child = fork();
    if (child == 0) {
      if (setgid(54321) != 0 || setuid(54321) != 0) _exit(2);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, socket_path.c_str());
      for (int i = 0; i < count; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // Blocking: waits while the queue is full, so every one is made.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(3);
        char byte;
        if (recv(fd, &byte, 1, 0) != 0) _exit(4);  // refused: closed without a word
        close(fd);
      }
      _exit(0);
    }
    int status = -1;
    while (waitpid(child, &status, WNOHANG) == 0) g_main_context_iteration(nullptr, FALSE);
    return status;
  };
  ASSERT_EQ(flood(300), 0);
  EXPECT_EQ(printed.size(), 1u) << "lines for 300 refused connections";
  g_usleep(500 * 1000);
  ASSERT_EQ(flood(1), 0);
  g_set_printerr_handler(before);
  ASSERT_EQ(printed.size(), 2u);
  for (const std::string& line : printed)
    EXPECT_NE(line.find("另一个用户"), std::string::npos) << line;
  EXPECT_NE(printed[1].find("299"), std::string::npos) << printed[1];

  // The program's own user still gets through.
  SingleInstance later("velmaro");
  EXPECT_EQ(ClaimWhileRunning(later, folder.path(), "", error), Outcome::kHandedOver) << error;
}
