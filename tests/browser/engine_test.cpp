// The shared engine: sandbox, a web process per site, refused permissions, and
// website data that outlives the program.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <fstream>
#include <limits>

#include "browser/downloads/partial_file_record.h"
#include "browser/engine.h"
#include "browser/processes/damaged_stores.h"
#include "browser/processes/process_stat.h"
#include "browser/prompts.h"
#include "browser/web_engine.h"
#include "browser/webkit_pane_factory.h"
#include "support/gobject_ref.h"
#include "test_support.h"

#ifndef PANE_PROBE
#error "PANE_PROBE must name the pane_probe program"
#endif

namespace browser {
namespace {

using testing::RunUntil;

std::string Text(const char* text) { return text ? text : ""; }

class EngineTest : public ::testing::Test {
 protected:
  bool Load(Pane& pane, const std::string& path) {
    pane.Navigate(server.Url(path));
    return RunUntil([&] {
      return pane.Location() == server.Url(path) &&
             !webkit_web_view_is_loading(testing::ViewOf(pane));
    });
  }
  testing::TestServer server;
  WebKitPaneFactory factory{DesktopPrompts()};
  testing::PaneWindow window;
};

TEST_F(EngineTest, ThePanesOfEachSiteShareOneSandboxedWebProcess) {
  // Under qemu-user bubblewrap cannot make its namespaces, and the tests'
  // set-up turns the sandbox off (scripts/in-arm64-tree): real hardware proves it.
  if (g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"))
    GTEST_SKIP() << "the web sandbox is off here";
  auto a = factory.Create("w"), b = factory.Create("w_show"), c = factory.Create("w_company");
  b->SetKeptApart(true);
  c->SetKeptApart(true);
  window.Put(*a, 0, 0, 300, 300);
  window.Put(*b, 300, 0, 300, 300);
  window.Put(*c, 600, 0, 200, 300);
  ASSERT_TRUE(Load(*a, "/page?a"));
  ASSERT_TRUE(Load(*b, "/page?b"));
  ASSERT_TRUE(Load(*c, "/page?c"));
  const auto processes = testing::WebProcesses();
  ASSERT_EQ(processes.size(), 2u) << "the main pane's, and the two panes kept apart";
  for (pid_t pid : processes) {
    const auto chain = testing::AncestorNames(pid);
    EXPECT_NE(std::find(chain.begin(), chain.end(), "bwrap"), chain.end())
        << "web process " << pid << " does not run inside bubblewrap";
  }
  EXPECT_TRUE(webkit_web_context_get_sandbox_enabled(webkit_web_view_get_context(ViewOf(*a))));
}

TEST_F(EngineTest, APaneOfAnotherFactoryRunsInItsOwnEngine) {
  auto a = factory.Create("w");
  window.Put(*a, 0, 0, 300, 300);
  ASSERT_TRUE(Load(*a, "/page?a"));
  WebKitPaneFactory other{DesktopPrompts()};
  auto b = other.Create("w");
  window.Put(*b, 300, 0, 300, 300);
  ASSERT_TRUE(Load(*b, "/page?b"));
  EXPECT_NE(webkit_web_view_get_context(ViewOf(*b)), webkit_web_view_get_context(ViewOf(*a)))
      << "the second engine's pane joined a view of the first engine";
  EXPECT_EQ(a->Location(), server.Url("/page?a"));
}

// Each factory's engine keeps what its pages report to itself: a fresh one
// (each fixture's) knows nothing of another's pages.
TEST_F(EngineTest, EachEngineKeepsItsOwnPagesReports) {
  WebKitPaneFactory other{DesktopPrompts()};
  auto pane = factory.Create("w");
  auto others = other.Create("w");
  window.Put(*pane, 0, 0, 300, 300);
  window.Put(*others, 300, 0, 300, 300);
  ASSERT_TRUE(Load(*pane, "/frames"));
  const std::string side = server.Url("/inner2");
  ASSERT_TRUE(
      RunUntil([&] { return factory.engine().frame_reports().FrameFor(side).has_value(); }));
  ASSERT_TRUE(Load(*others, "/page?other"));
  EXPECT_FALSE(other.engine().frame_reports().FrameFor(side).has_value());
  EXPECT_EQ(*factory.engine().frame_reports().FrameFor(side), "side");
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
  auto pane = factory.Create("w");
  window.Put(*pane, 0, 0, 400, 300);
  ASSERT_TRUE(Load(*pane, "/page"));
  WebKitWebsiteDataManager* data =
      webkit_web_context_get_website_data_manager(webkit_web_view_get_context(ViewOf(*pane)));
  const std::string user_data = g_get_user_data_dir(), user_cache = g_get_user_cache_dir();
  EXPECT_EQ(Text(webkit_website_data_manager_get_base_data_directory(data)),
            user_data + "/velmaro");
  EXPECT_EQ(Text(webkit_website_data_manager_get_base_cache_directory(data)),
            user_cache + "/velmaro");
}

std::string RunProbe(const std::string& address, const std::string& data_home) {
  const std::string command = "XDG_DATA_HOME='" + data_home + "/data' XDG_CACHE_HOME='" +
                              data_home + "/cache' XDG_STATE_HOME='" + data_home +
                              "/state' NO_AT_BRIDGE=1 '" PANE_PROBE "' '" + address +
                              "' 2>/dev/null";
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

void Write(const std::string& path, const std::string& bytes) {
  support::GChars folder(g_path_get_dirname(path.c_str()));
  g_mkdir_with_parents(folder.get(), 0700);
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A run that ended without cleaning up left a partial file and its record:
// the engine's start (a fresh program making its factory) removes that
// file and the record, and not the file beside it that no record names.
TEST_F(EngineTest, TheEnginesStartRemovesThePartialFilesOfARunThatEnded) {
  const std::string home = testing::TestHome() + "/leftover-start";
  const std::string left = home + "/Downloads/report.pdf.Ab12Cd.part";
  const std::string users = home + "/Downloads/notes.txt.Zz99Yy.part";
  Write(left, "partial");
  Write(users, "the user's");
  const auto line = PartialFileRecordLine(left);
  ASSERT_TRUE(line);
  // No process has this number (above the kernel's highest).
  const std::string record = home + "/state/velmaro/partial-downloads/999999999-4242";
  Write(record, *line + "\n");
  EXPECT_EQ(RunProbe(server.Url("/page?started"), home), "page /page?started");
  EXPECT_FALSE(g_file_test(left.c_str(), G_FILE_TEST_EXISTS)) << "the ended run's file is left";
  EXPECT_FALSE(g_file_test(record.c_str(), G_FILE_TEST_EXISTS)) << "its record is kept";
  EXPECT_EQ(Read(users), "the user's");
}

// The first page of an SQLite file with `page` bytes a page.
// How the engine's processes are told apart: a name the kernel puts in
// brackets, which may hold brackets and blanks itself. Read off a child, as
// the engine reads its web processes: an emulator answers a process's
// questions about itself with figures of its own.
TEST(ProcessStatTest, ReadsTheWholeNameTheStateAndTheParent) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prctl(PR_SET_NAME, "a) (b c");
    const char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  const bool named = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  ProcessStat stat;
  bool read_it = false;
  // Asleep in pause() soon after it has told us it is named.
  for (int i = 0; i < 500 && named; ++i) {
    read_it = ReadStat(child, &stat);
    if (!read_it || stat.state == 'S') break;
    g_usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(named);
  ASSERT_TRUE(read_it);
  EXPECT_EQ(stat.name, "a) (b c");
  EXPECT_EQ(stat.state, 'S');
  EXPECT_EQ(stat.parent, getpid());
  EXPECT_FALSE(ReadStat(std::numeric_limits<pid_t>::max(), &stat)) << "no such process";
}

std::string DatabasePages(unsigned page, std::size_t pages) {
  std::string bytes(page * pages, '\0');
  bytes.replace(0, 16, std::string("SQLite format 3\0", 16));
  bytes[16] = static_cast<char>(page >> 8 & 0xff);
  bytes[17] = static_cast<char>(page & 0xff);
  return bytes;
}

// A real SQLite database of `rows` rows with `page` bytes a page, as bytes;
// with `damaged_page` (counted from 1) overwritten with garbage, as a disk
// or an editor would leave it past its header.
std::string MadeDatabase(unsigned page, int rows, int damaged_page = 0) {
  const std::string path = testing::TestHome() + "/made.sqlite";
  g_unlink(path.c_str());
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string script =
      "PRAGMA page_size=" + std::to_string(page) +
      ";CREATE TABLE moz_cookies(name TEXT, value TEXT);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
      std::to_string(rows) +
      ") INSERT INTO moz_cookies SELECT 'session', hex(randomblob(60)) FROM n;";
  EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  std::string bytes = Read(path);
  g_unlink(path.c_str());
  if (damaged_page > 0) {
    const std::size_t at = std::size_t(page) * (damaged_page - 1);
    EXPECT_LT(at, bytes.size()) << "no such page";
    for (std::size_t i = at; i < at + page && i < bytes.size(); ++i)
      bytes[i] = char((i * 131 + 7) % 251);
  }
  return bytes;
}

int ModeOf(const std::string& path) {
  GStatBuf info;
  return g_stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

TEST(DamagedStoresTest, OnlyStoresTheEngineCannotReadAreMovedAsideUnderADatedName) {
  const std::string garbage(5000, 'g');
  struct Row {
    const char* path;  // under the folder
    std::string bytes;
    bool moved;
  } rows[] = {
      {"cookies.sqlite", garbage, true},
      {"hsts-storage.sqlite", "SQLite format 3", true},  // cut inside the header
      {"storage/IndexedDB.sqlite3", DatabasePages(4096, 2).substr(0, 6000),
       true},  // a page cut off
      {"localstorage/http_school_0.localstorage", DatabasePages(3000, 1),
       true},  // no such page size
      {"deep/a/b/c/d/e/f/g/h/i/cookies.sqlite", garbage,
       false},                                               // deeper than the engine keeps stores
      {"cookies.sqlite3", MadeDatabase(4096, 40, 2), true},  // sound header, page 2 damaged
      {"storage/a/IndexedDB.sqlite3", MadeDatabase(1024, 500, 7), true},
      {"good.sqlite", MadeDatabase(4096, 200), false},
      {"big-pages.db", MadeDatabase(65536, 50), false},
      {"new.sqlite", "", false},                            // not yet written
      {"notes.txt", garbage, false},                        // not a store
      {"WebKitCache/Version 16/cache.db", garbage, false},  // the cache checks its own
  };
  const std::string folder = testing::TestHome() + "/stores";
  for (const auto& row : rows) Write(folder + "/" + row.path, row.bytes);
  Write(folder + "/cookies.sqlite-wal", "journal");

  const auto moved = MoveAsideDamagedStores(folder, "20261219-013000");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const std::string path = folder + "/" + row.path;
    const auto it = std::find_if(moved.begin(), moved.end(),
                                 [&](const MovedStore& m) { return m.path == path; });
    EXPECT_EQ(it != moved.end(), row.moved);
    EXPECT_EQ(g_file_test(path.c_str(), G_FILE_TEST_EXISTS), !row.moved);
    if (it == moved.end()) continue;
    EXPECT_EQ(it->moved_to, path + ".damaged-20261219-013000");
    EXPECT_EQ(Read(it->moved_to), row.bytes) << "the damaged store was not kept as it was";
    EXPECT_EQ(ModeOf(it->moved_to), 0600) << "a kept copy others may read";
  }
  EXPECT_EQ(moved.size(), 6u);
  EXPECT_EQ(Read(folder + "/cookies.sqlite.damaged-20261219-013000-wal"), "journal")
      << "its journal stays with it";
  EXPECT_EQ(ModeOf(folder + "/cookies.sqlite.damaged-20261219-013000-wal"), 0600);
  // The same minute again (the new store damaged at once): another name, nothing overwritten.
  Write(folder + "/cookies.sqlite", "again");
  const auto again = MoveAsideDamagedStores(folder, "20261219-013000");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].moved_to, folder + "/cookies.sqlite.damaged-20261219-013000-2");
  EXPECT_EQ(Read(folder + "/cookies.sqlite.damaged-20261219-013000"), garbage);

  const std::string notice = DamagedStoresNotice(moved);
  EXPECT_NE(notice.find("您需要重新登录"), std::string::npos) << notice;
  EXPECT_NE(notice.find(folder + "/cookies.sqlite.damaged-20261219-013000"), std::string::npos)
      << notice;
  EXPECT_EQ(DamagedStoresNotice({}), "");
  // A file where the folder belongs is kept too, and the folder made.
  const std::string blocked = testing::TestHome() + "/blocked";
  Write(blocked, "not a folder");
  const auto folder_moved = MoveAsideDamagedStores(blocked, "20261219-013000");
  ASSERT_EQ(folder_moved.size(), 1u);
  EXPECT_TRUE(g_file_test(blocked.c_str(), G_FILE_TEST_IS_DIR));
  EXPECT_EQ(Read(blocked + ".damaged-20261219-013000"), "not a folder");
  EXPECT_NE(DamagedStoresNotice(folder_moved).find("您需要重新登录"), std::string::npos);
}

// A store the check cannot finish is left as it is: the start does not
// wait on a store that another program holds locked, nor on one too large
// to check in time.
TEST(DamagedStoresTest, AStoreThatCannotBeCheckedInTimeIsKeptAsItIs) {
  const std::string home = testing::TestHome() + "/unchecked";
  const std::string locked = home + "/a/cookies.sqlite", huge = home + "/b/storage/huge.sqlite3";
  Write(locked, MadeDatabase(4096, 40, 2));
  // Damaged in a leaf near its end, so that only a nearly whole check finds it.
  std::string bytes = MadeDatabase(4096, 120000);
  const std::size_t at = bytes.size() / 4096 * 9 / 10 * 4096;
  for (std::size_t i = at; i < at + 4096; ++i) bytes[i] = 'x';
  Write(huge, bytes);

  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open_v2(locked.c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // The lock itself needs no sound page beyond the header.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(holder);
  EXPECT_EQ(MoveAsideDamagedStores(home + "/a", "20261219-013000").size(), 0u)
      << "a store another program holds locked";
  sqlite3_close(holder);
  EXPECT_EQ(MoveAsideDamagedStores(home + "/b", "20261219-013000", g_get_monotonic_time()).size(),
            0u)
      << "a store checked after the time for the checks is over";

  // Unlocked, with time enough, both are found damaged.
  EXPECT_EQ(MoveAsideDamagedStores(home, "20261219-013000").size(), 2u);
}

// Kept copies hold a session's cookie: removed 30 days after they were kept
// (as their names say), with their journals; nothing else is touched.
TEST(DamagedStoresTest, CopiesKeptMoreThanThirtyDaysAreRemoved) {
  const std::string data = testing::TestHome() + "/old-copies/velmaro";
  struct Row {
    const char* name;
    bool removed;
  } rows[] = {
      {"cookies.sqlite.damaged-20261130-235959", true},
      {"cookies.sqlite.damaged-20261130-235959-wal", true},
      {"storage/a/IndexedDB.sqlite3.damaged-20261101-080000-2", true},
      {"cookies.sqlite.damaged-20261201-000003", false},  // a second short of 30 days
      {"cookies.sqlite.damaged-20261230-120000", false},
      {"cookies.sqlite", false},
      {"cookies.sqlite.damaged-soon", false},        // not a name we give
      {"../velmaro.damaged-20261001-000000", true},  // a file that stood for the folder
      {"../other.damaged-20261001-000000", false},   // not ours
  };
  for (const Row& row : rows) Write(data + "/" + row.name, "kept");
  GDateTime* now = g_date_time_new_local(2026, 12, 31, 0, 0, 2);
  RemoveOldDamagedStores(data, now);
  g_date_time_unref(now);
  for (const Row& row : rows)
    EXPECT_EQ(g_file_test((data + "/" + row.name).c_str(), G_FILE_TEST_EXISTS), !row.removed)
        << row.name;
}

// Overwritten whole, or a store the engine wrote whose second page was
// damaged later (its header still sound): left in place, no log-in would
// ever survive a restart.
TEST_F(EngineTest, ADamagedCookieStoreIsReplacedAndTheUserToldOnce) {
  enum class Damage { kGarbage, kSecondPage };
  for (const Damage damage : {Damage::kGarbage, Damage::kSecondPage}) {
    SCOPED_TRACE(damage == Damage::kGarbage ? "garbage" : "second page");
    const std::string home =
        testing::TestHome() + (damage == Damage::kGarbage ? "/damaged" : "/page-2");
    const std::string store = home + "/data/velmaro/cookies.sqlite";
    if (damage == Damage::kGarbage) {
      Write(store, std::string(8192, '\x5a'));
    } else {
      ASSERT_EQ(RunProbe(server.Url("/setcookie"), home), "set");
      std::string bytes = Read(store);
      const unsigned page = (unsigned char)bytes[16] << 8 | (unsigned char)bytes[17];
      ASSERT_GE(bytes.size(), 2u * page) << "the engine's store has no second page";
      for (std::size_t i = page; i < 2u * page; ++i) bytes[i] = char(i * 7);
      Write(store, bytes);
    }
    const std::string damaged = Read(store);
    const std::string first = RunProbe(server.Url("/setcookie"), home);
    EXPECT_EQ(first.rfind("notice: 保存登录状态的文件已损坏", 0), 0u) << first;
    EXPECT_NE(first.find("您需要重新登录"), std::string::npos) << first;
    EXPECT_EQ(first.substr(first.rfind('\n') + 1), "set");
    // The log-in of the next start survives; nothing more is said.
    EXPECT_EQ(RunProbe(server.Url("/showcookie"), home), "cookie:session=kept-across-restarts");
    std::vector<std::string> kept;
    GDir* dir = g_dir_open((home + "/data/velmaro").c_str(), 0, nullptr);
    ASSERT_NE(dir, nullptr);
    while (const gchar* name = g_dir_read_name(dir))
      if (g_str_has_prefix(name, "cookies.sqlite.damaged-") && !g_str_has_suffix(name, "-wal") &&
          !g_str_has_suffix(name, "-shm") && !g_str_has_suffix(name, "-journal"))
        kept.push_back(name);
    g_dir_close(dir);
    ASSERT_EQ(kept.size(), 1u) << "the damaged store was not kept";
    EXPECT_EQ(Read(home + "/data/velmaro/" + kept[0]), damaged);
    EXPECT_EQ(ModeOf(home + "/data/velmaro/" + kept[0]), 0600);
  }
}

}  // namespace
}  // namespace browser
