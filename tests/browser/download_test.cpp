// Downloads: the save question, the file on disk, and failures.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>

#include "browser/downloads/download.h"
#include "browser/downloads/download_files.h"
#include "browser/downloads/download_notification.h"
#include "browser/downloads/download_progress.h"
#include "browser/downloads/partial_file_record.h"
#include "browser/engine.h"
#include "browser/processes/network_process.h"
#include "browser/webkit_pane_factory.h"
#include "fake_prompts.h"
#include "support/gobject_ref.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::RunUntil;

// The fixture server's file: byte i is (i * 31 + seed) % 251.
std::string ExpectedDownload(std::size_t size, int seed = 7) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 31 + seed) % 251);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const gchar* name = g_dir_read_name(dir)) names.push_back(name);
    g_dir_close(dir);
  }
  return names;
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pane = factory.Create("w");
    window.Put(*pane, 0, 0, 800, 600);
    folder = DownloadsFolder();
    // Start each case with an empty Downloads folder.
    for (auto& name : FilesIn(folder)) g_unlink((folder + "/" + name).c_str());
    prompts.save->answer = [this](const SaveQuestion& q, SaveAnswer answer) {
      questions.push_back(q);
      if (hold_answers)
        held.push_back(std::move(answer));
      else if (cancel)
        answer(std::nullopt);
      else
        answer(q.folder + "/" + q.suggested_name);
    };
    prompts.notices->read = [this](GtkWindow*, const std::string& text) {
      notices.push_back(text);
    };
  }
  void TearDown() override {
    prompts.save->answer = {};
    prompts.notices->read = {};
    prompts.downloads->show = {};
  }
  // The fixture's engine's downloads not yet ended.
  std::size_t UnfinishedDownloads() const { return factory.engine().downloads().Unfinished(); }
  // Starts a download in the pane and waits until it is written to disk.
  bool StartAndWaitForData(const std::string& path) {
    pane->Navigate(server.Url(path));
    return RunUntil([&] {
      for (auto& name : FilesIn(folder))
        if (name.find(".part") != std::string::npos) return true;
      return false;
    });
  }

  testing::TestServer server;
  testing::FakePrompts prompts;
  WebKitPaneFactory factory{prompts.prompts()};
  testing::PaneWindow window;
  std::unique_ptr<Pane> pane;
  std::string folder;
  bool cancel = false;
  bool hold_answers = false;  // keep the answers in `held` instead of giving them
  std::vector<SaveAnswer> held;
  std::vector<SaveQuestion> questions;
  std::vector<std::string> notices;
};

TEST_F(DownloadTest, ChineseNamedAttachmentArrivesByteIdenticalUnderItsName) {
  const std::string name = "高中物理教案（第一章）.dat";
  pane->Navigate(server.Url("/download"));
  const std::string target = folder + "/" + name;
  ASSERT_TRUE(RunUntil([&] { return g_file_test(target.c_str(), G_FILE_TEST_EXISTS); }));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].suggested_name, name);
  EXPECT_EQ(questions[0].folder, std::string(g_get_home_dir()) + "/Downloads");
  EXPECT_EQ(questions[0].parent, GTK_WINDOW(window.window()));
  EXPECT_TRUE(ReadFile(target) == ExpectedDownload(200000)) << "the saved bytes differ";
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{name}))
      << "a temporary file was left behind";
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(*prompts.announced, std::vector<std::string>{"下载完成：" + name});
}

TEST_F(DownloadTest, BrokenConnectionLeavesNothingBehindAndIsShown) {
  pane->Navigate(server.Url("/broken"));
  ASSERT_TRUE(RunUntil([&] { return !notices.empty(); }));
  EXPECT_NE(notices[0].find("断开的下载.dat"), std::string::npos) << notices[0];
  testing::RunFor(0.5);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
  EXPECT_TRUE(prompts.announced->empty()) << "a failed download told as done";
}

// The engine reports these as finished: the server closes the connection
// in order, only before all the bytes it announced.
TEST_F(DownloadTest, ConnectionClosedBeforeTheAnnouncedLengthIsAFailure) {
  for (const char* path : {"/truncated", "/truncated?http10"}) {
    SCOPED_TRACE(path);
    notices.clear();
    pane->Navigate(server.Url(path));
    ASSERT_TRUE(RunUntil([&] { return !notices.empty(); }));
    EXPECT_NE(notices[0].find("truncated.dat"), std::string::npos) << notices[0];
    testing::RunFor(0.5);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{})
        << "a partial file was kept as if complete";
  }
}

// No data for the stall limit fails the download, whether the server holds
// the connection open or the engine's network process is gone (then the
// engine itself never reports an end).
TEST_F(DownloadTest, DownloadThatStopsReceivingDataFails) {
  // The pane anew, with a short limit.
  WebKitPaneFactory impatient{prompts.prompts(),
                              {.download_stall_limit = std::chrono::milliseconds(1500)}};
  pane = impatient.Create("w");
  window.Put(*pane, 0, 0, 800, 600);
  for (bool kill_network : {false, true}) {
    SCOPED_TRACE(kill_network ? "network process killed" : "server stalls");
    notices.clear();
    ASSERT_TRUE(StartAndWaitForData("/stalled?hold=40"));
    if (kill_network) {
      auto pids = testing::EngineProcesses("WebKitNetworkProcess");
      ASSERT_FALSE(pids.empty());
      for (pid_t pid : pids) kill(pid, SIGKILL);
    }
    ASSERT_TRUE(RunUntil([&] { return !notices.empty(); }, 20)) << "the download hangs";
    EXPECT_NE(notices[0].find("stalled.dat"), std::string::npos) << notices[0];
    testing::RunFor(0.5);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{})
        << (FilesIn(folder).empty() ? "" : FilesIn(folder)[0]);
    EXPECT_EQ(impatient.engine().downloads().Unfinished(), 0u);
  }
}

TEST_F(DownloadTest, UsersOwnPartFileAndOtherDownloadsOfTheSameNameAreLeftAlone) {
  const std::string users_part = folder + "/same.dat.part";
  WriteFile(users_part, "the user's own file");
  // Two downloads of one name at once, with different bytes: the first is
  // held half-way until the second has been answered. (Had the first
  // completed before, the second's answer would be to replace it, as a user
  // answers the save dialog's overwrite question.)
  const std::string gate = std::string(g_get_home_dir()) + "/release-first-download";
  g_unlink(gate.c_str());
  support::GChars escaped(g_uri_escape_string(gate.c_str(), nullptr, FALSE));
  pane->Navigate(
      server.Url(std::string("/download?name=same.dat&size=300000&seed=1&gate=") + escaped.get()));
  ASSERT_TRUE(RunUntil([&] { return questions.size() == 1 && UnfinishedDownloads() == 1; }));
  auto other = factory.Create("w_company");
  window.Put(*other, 0, 0, 200, 200);
  other->Navigate(server.Url("/download?name=same.dat&size=300000&seed=2"));
  ASSERT_TRUE(RunUntil([&] { return questions.size() == 2; }));
  WriteFile(gate, "");
  ASSERT_TRUE(RunUntil([&] { return FilesIn(folder).size() == 3 && UnfinishedDownloads() == 0; }))
      << FilesIn(folder).size() << " files";
  EXPECT_EQ(ReadFile(users_part), "the user's own file");
  const std::string first = ReadFile(folder + "/same.dat"),
                    second = ReadFile(folder + "/same (2).dat");
  EXPECT_TRUE((first == ExpectedDownload(300000, 1) && second == ExpectedDownload(300000, 2)) ||
              (first == ExpectedDownload(300000, 2) && second == ExpectedDownload(300000, 1)))
      << "the two downloads mixed their bytes";
  EXPECT_TRUE(notices.empty()) << notices[0];
}

TEST_F(DownloadTest, ChosenExistingFileIsReplacedOnlyOnceComplete) {
  const std::string target = folder + "/" + "高中物理教案（第一章）.dat";
  WriteFile(target, "old");
  hold_answers = true;
  pane->Navigate(server.Url("/download"));
  ASSERT_TRUE(RunUntil([&] { return held.size() == 1; }));
  held[0](target);  // the user agreed to replace it
  ASSERT_TRUE(RunUntil([&] { return UnfinishedDownloads() == 0; }));
  EXPECT_TRUE(ReadFile(target) == ExpectedDownload(200000));
  EXPECT_EQ(FilesIn(folder).size(), 1u);
}

TEST_F(DownloadTest, LongNamesAreShortenedToFitKeepingTheExtension) {
  struct Case {
    std::string name;
  } cases[] = {{std::string(248, 'a') + ".dat"}, {[] {
                 std::string s;
                 for (int i = 0; i < 120; ++i) s += "课";
                 return s + ".pptx";
               }()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    questions.clear();
    for (auto& name : FilesIn(folder)) g_unlink((folder + "/" + name).c_str());
    gchar* escaped = g_uri_escape_string(c.name.c_str(), nullptr, FALSE);
    pane->Navigate(server.Url(std::string("/download?size=5000&name=") + escaped));
    g_free(escaped);
    ASSERT_TRUE(RunUntil([&] { return UnfinishedDownloads() == 0 && !questions.empty(); }));
    ASSERT_TRUE(notices.empty()) << notices[0];
    const auto files = FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    const std::string& saved = files[0];
    EXPECT_LE(saved.size(), 255u - kPartialSuffixBytes);
    EXPECT_TRUE(g_utf8_validate(saved.c_str(), -1, nullptr));
    const std::string extension = c.name.substr(c.name.rfind('.'));
    EXPECT_EQ(saved.substr(saved.size() - extension.size()), extension);
    EXPECT_EQ(saved.substr(0, 20), c.name.substr(0, 20));
    EXPECT_TRUE(ReadFile(folder + "/" + saved) == ExpectedDownload(5000));
  }
}

TEST_F(DownloadTest, SaveQuestionsComeOneAtATime) {
  hold_answers = true;
  std::vector<std::unique_ptr<Pane>> others;
  pane->Navigate(server.Url("/download?name=one.dat"));
  for (const char* name : {"two", "three"}) {
    others.push_back(factory.Create(name));
    window.Put(*others.back(), 0, 0, 100, 100);
    others.back()->Navigate(server.Url(std::string("/download?name=") + name + ".dat"));
  }
  ASSERT_TRUE(RunUntil([&] { return UnfinishedDownloads() == 3; }));
  testing::RunFor(0.5);
  ASSERT_EQ(questions.size(), 1u) << "more than one save dialog open";
  for (std::size_t answered = 0; answered < 3; ++answered) {
    ASSERT_EQ(held.size(), answered + 1);
    SaveAnswer answer = std::move(held[answered]);
    answer(folder + "/" + questions[answered].suggested_name);
    testing::RunFor(0.3);
    EXPECT_EQ(questions.size(), std::min<std::size_t>(answered + 2, 3));
  }
  ASSERT_TRUE(RunUntil([&] { return UnfinishedDownloads() == 0; }));
  auto files = FilesIn(folder);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"one.dat", "three.dat", "two.dat"}));
}

TEST_F(DownloadTest, HiddenFramesStartNoDownloadTheUserDidNotAskFor) {
  pane->Navigate(server.Url("/hidden-downloads"));
  ASSERT_TRUE(RunUntil([&] { return server.LogStartingWith("GET /download").size() >= 20; }));
  testing::RunFor(1.0);
  EXPECT_TRUE(questions.empty()) << questions.size() << " save questions pushed at the user";
  EXPECT_EQ(UnfinishedDownloads(), 0u);
  // The user's click asks for one through a hidden frame: that one is saved.
  testing::ClickPane(*pane, 100, 100);
  ASSERT_TRUE(RunUntil([&] { return UnfinishedDownloads() == 0 && questions.size() == 1; }));
  EXPECT_EQ(questions[0].suggested_name, "clicked.dat");
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"clicked.dat"});
}

TEST_F(DownloadTest, CancellingTheSaveDialogCancelsTheDownload) {
  cancel = true;
  pane->Navigate(server.Url("/download"));
  ASSERT_TRUE(RunUntil([&] { return !questions.empty(); }));
  testing::RunFor(1.0);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
  EXPECT_TRUE(notices.empty()) << "a cancel by the user is not a failure";
}

TEST_F(DownloadTest, ResponseThePaneCannotShowIsSaved) {
  pane->Navigate(server.Url("/unshowable"));
  ASSERT_TRUE(RunUntil([&] { return FilesIn(folder) == std::vector<std::string>{"unshowable"}; }))
      << "files: " << FilesIn(folder).size();
  EXPECT_TRUE(ReadFile(folder + "/unshowable") == ExpectedDownload(5000));
}

TEST_F(DownloadTest, APaneWhoseRequestsAreRepeatedElsewhereLeavesPlainDownloadsToThem) {
  pane->SetDropsPlainDownloads(true);
  pane->Navigate(server.Url("/download"));
  // The file was asked for and came, and still nothing asks.
  ASSERT_TRUE(RunUntil([&] { return !server.LogStartingWith("GET /download").empty(); }));
  testing::RunFor(1.5);
  EXPECT_TRUE(questions.empty()) << "no second save question for the same file";
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
  EXPECT_TRUE(notices.empty());

  pane->SetDropsPlainDownloads(false);
  pane->Navigate(server.Url("/download"));
  EXPECT_TRUE(RunUntil([&] { return questions.size() == 1; }));
}

// A page that sends itself to an attachment again and again, on its own:
// one save question, whatever the answer; then another only after the user
// acts on the page (a click in it, or a tile that opens it again).
TEST_F(DownloadTest, APageThatDownloadsByItselfAsksOnceUntilTheUserActsOnIt) {
  for (bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "saved");
    cancel = refused;
    questions.clear();
    for (auto& name : FilesIn(folder)) g_unlink((folder + "/" + name).c_str());
    pane->Navigate(server.Url("/auto-download"));
    auto requests_grow_by = [&](std::size_t more) {
      const std::size_t now = server.LogStartingWith("GET /download").size();
      return RunUntil([&] { return server.LogStartingWith("GET /download").size() >= now + more; });
    };
    ASSERT_TRUE(requests_grow_by(6));
    EXPECT_EQ(questions.size(), 1u) << "save questions the user did not ask for";
    EXPECT_EQ(FilesIn(folder),
              refused ? std::vector<std::string>{} : std::vector<std::string>{"auto.dat"});
    EXPECT_EQ(UnfinishedDownloads(), 0u);
    testing::ClickPane(*pane, 100, 100);
    ASSERT_TRUE(requests_grow_by(6));
    EXPECT_EQ(questions.size(), 2u) << "the user's click gives the page one question";
    pane->Navigate(server.Url("/auto-download"));
    ASSERT_TRUE(requests_grow_by(6));
    EXPECT_EQ(questions.size(), 3u) << "the program's navigation gives the page one question";
  }
}

// The network process dies mid-download: the user's 取消 then must not reach
// into the engine (it crashed the program), and without 取消 the failure is
// told at once, not after the stall limit. Either way nothing is left on
// disk, and the next download works.
TEST_F(DownloadTest, DownloadWhoseNetworkProcessDiedEndsAtOnceAndTheProgramGoesOn) {
  for (bool user_cancels : {true, false}) {
    SCOPED_TRACE(user_cancels ? "取消 clicked" : "nothing clicked");
    notices.clear();
    questions.clear();
    Download* running = nullptr;
    prompts.downloads->show = [&](Download& d) { running = &d; };
    ASSERT_TRUE(StartAndWaitForData("/stalled?hold=40"));
    ASSERT_TRUE(running);
    auto pids = testing::EngineProcesses("WebKitNetworkProcess");
    ASSERT_FALSE(pids.empty());
    for (pid_t pid : pids) kill(pid, SIGKILL);
    if (user_cancels) {
      // 取消 before the download has noticed: wait for the process to die
      // without running the main loop.
      for (int i = 0; i < 200 && !testing::EngineProcesses("WebKitNetworkProcess").empty(); ++i)
        g_usleep(10000);
      running->Cancel();
      testing::RunFor(1.0);
      EXPECT_TRUE(notices.empty()) << notices[0];
    } else {
      ASSERT_TRUE(RunUntil([&] { return !notices.empty(); }, 5))
          << "the broken download is not told at once";
      EXPECT_NE(notices[0].find("连接已中断"), std::string::npos) << notices[0];
    }
    prompts.downloads->show = {};
    EXPECT_EQ(UnfinishedDownloads(), 0u);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{}) << "a partial file is left";
    EXPECT_EQ(FilesIn(PartialFileRecordFolder()), std::vector<std::string>{})
        << "a removed file is still recorded";
    pane->Navigate(server.Url("/download?name=after.dat&size=5000"));
    ASSERT_TRUE(RunUntil([&] { return FilesIn(folder) == std::vector<std::string>{"after.dat"}; }))
        << "no download works after the network process died";
    g_unlink((folder + "/after.dat").c_str());
  }
}

// A run that crashed left its partial files and its record of them: the next
// start removes what that record lists (and what the engine wrote beside
// it), and nothing else: not a user's file, not one a link leads to, not a
// file of a run still going, nor one an edited record names (outside the
// folder, through a linked folder, by "..", or put at a recorded path
// since), each of which is said in one line.
TEST_F(DownloadTest, PartialFilesLeftByARunThatEndedAreRemovedAtStart) {
  const std::string gate = std::string(g_get_home_dir()) + "/release-download";
  support::GChars escaped(g_uri_escape_string(gate.c_str(), nullptr, FALSE));
  pane->Navigate(
      server.Url(std::string("/download?name=running.dat&size=300000&gate=") + escaped.get()));
  ASSERT_TRUE(RunUntil([&] { return FilesIn(PartialFileRecordFolder()).size() == 1; }));
  const auto running_part = FilesIn(folder);
  // The engine puts a file of its own in place of ours as it starts to
  // write: the record follows, or a crash now would leave it.
  const auto ours = std::find_if(running_part.begin(), running_part.end(), [](const auto& name) {
    return g_str_has_suffix(name.c_str(), ".part");
  });
  ASSERT_NE(ours, running_part.end());
  const std::string running = folder + "/" + *ours;
  const std::string running_record =
      PartialFileRecordFolder() + "/" + FilesIn(PartialFileRecordFolder())[0];
  EXPECT_TRUE(RunUntil([&] {
    const auto now = PartialFileRecordLine(running);
    return now && ReadFile(running_record) == *now + "\n" &&
           g_file_test((running + ".wkdownload").c_str(), G_FILE_TEST_EXISTS);
  })) << "the record names another file than the one being written";

  const std::string home = g_get_home_dir(), documents = home + "/Documents";
  g_mkdir_with_parents(documents.c_str(), 0755);
  ASSERT_EQ(symlink(documents.c_str(), (folder + "/linked").c_str()), 0);
  const auto line = [](const std::string& path) {
    const auto made = PartialFileRecordLine(path);
    EXPECT_TRUE(made) << path;
    return made.value_or("");
  };
  struct Case {
    std::string file;    // made with "bytes"
    std::string listed;  // the record's line, or nothing
    bool removed;
    std::string recorded_path;  // said when it is left
  };
  std::vector<Case> cases = {
      {"教案.dat.Ab12Cd.part", "", true, ""},
      {"教案.dat.Ab12Cd.part.wkdownload", "-", true, ""},  // the engine's, beside a listed one
      {"课件.dat.Zz99Yy.part", "-", false, ""},            // not ours: not listed
      {"notes.dat", "", false, ""},                        // listed, but not a name we give
      {"report.dat.Ab12.part", "", false, ""},             // nor this
      {".goutputstream-Q1W2E3", "", true, ""},             // the system's, for the engine
      {".goutputstream-Z9X8C7", "-", false, ""},           // another program's
  };
  for (Case& c : cases) {
    WriteFile(folder + "/" + c.file, "bytes");
    if (c.listed.empty()) c.listed = line(folder + "/" + c.file);
    if (c.listed == "-") c.listed.clear();
    if (!c.removed && !c.listed.empty()) c.recorded_path = folder + "/" + c.file;
  }
  std::string record;
  for (const Case& c : cases)
    if (!c.listed.empty()) record += c.listed + "\n";

  // What an edited record names: the user's own files.
  const std::string thesis = documents + "/thesis.part";
  const std::string linked = documents + "/plan.doc.Xy12Zw.part";
  const std::string climbed = documents + "/essay.doc.Up34Up.part";
  const std::string users_file = home + "/essay.doc";
  for (const auto& file : {thesis, linked, climbed, users_file}) WriteFile(file, "the user's");
  const auto edited = [&](const std::string& real, const std::string& written) {
    std::string text = line(real);
    text.replace(text.find(real), real.size(), written);
    return text;
  };
  const std::vector<std::string> outside = {thesis,
                                            folder + "/linked/plan.doc.Xy12Zw.part",
                                            folder + "/../Documents/essay.doc.Up34Up.part",
                                            folder + "/link.dat.Qw34Er.part",
                                            folder + "/swap.dat.Sw12Ap.part",
                                            folder + "/old.dat.Ol12Dd.part"};
  record += line(thesis) + "\n";
  record += edited(linked, outside[1]) + "\n";
  record += edited(climbed, outside[2]) + "\n";
  // A link at a recorded name, to a file of the user's.
  WriteFile(folder + "/link.dat.Qw34Er.part", "ours");
  record += line(folder + "/link.dat.Qw34Er.part") + "\n";
  g_unlink((folder + "/link.dat.Qw34Er.part").c_str());
  ASSERT_EQ(symlink(users_file.c_str(), (folder + "/link.dat.Qw34Er.part").c_str()), 0);
  // Another file put at a recorded path since (made first: its own inode).
  WriteFile(folder + "/swap.dat.Sw12Ap.part", "ours");
  record += line(folder + "/swap.dat.Sw12Ap.part") + "\n";
  WriteFile(folder + "/swap.new", "the user's");
  ASSERT_EQ(g_rename((folder + "/swap.new").c_str(), (folder + "/swap.dat.Sw12Ap.part").c_str()),
            0);
  // A line of another shape (a path alone, as older runs wrote).
  WriteFile(folder + "/old.dat.Ol12Dd.part", "ours?");
  record += folder + "/old.dat.Ol12Dd.part\n";
  // No process has this number (above the kernel's highest).
  const std::string crashed = PartialFileRecordFolder() + "/999999999-4242";
  WriteFile(crashed, record);

  static std::vector<std::string> logged;
  logged.clear();
  const guint handler = g_log_set_handler(
      nullptr, G_LOG_LEVEL_MESSAGE,
      [](const gchar*, GLogLevelFlags, const gchar* text, gpointer) { logged.emplace_back(text); },
      nullptr);
  RemoveLeftoverPartialFiles();
  g_log_remove_handler(nullptr, handler);

  const auto files = FilesIn(folder);
  auto present = [&](const std::string& name) {
    return std::find(files.begin(), files.end(), name) != files.end();
  };
  for (const Case& c : cases) EXPECT_EQ(present(c.file), !c.removed) << c.file;
  for (const auto& file : {thesis, linked, climbed, users_file})
    EXPECT_EQ(ReadFile(file), "the user's") << file;
  EXPECT_TRUE(present("link.dat.Qw34Er.part"));
  EXPECT_EQ(ReadFile(folder + "/swap.dat.Sw12Ap.part"), "the user's");
  EXPECT_TRUE(present("old.dat.Ol12Dd.part"));
  for (const auto& name : running_part)
    EXPECT_TRUE(present(name)) << "the running download's file was taken";
  EXPECT_FALSE(g_file_test(crashed.c_str(), G_FILE_TEST_EXISTS))
      << "the ended run's record is kept";
  // Each line left is said once.
  std::vector<std::string> left = outside;
  for (const Case& c : cases)
    if (!c.recorded_path.empty()) left.push_back(c.recorded_path);
  EXPECT_EQ(logged.size(), left.size());
  for (const auto& path : left)
    EXPECT_EQ(std::count_if(
                  logged.begin(), logged.end(),
                  [&](const std::string& text) { return text.find(path) != std::string::npos; }),
              1)
        << path;

  WriteFile(gate, "");
  ASSERT_TRUE(RunUntil([&] { return UnfinishedDownloads() == 0; }));
  EXPECT_TRUE(ReadFile(folder + "/running.dat") == ExpectedDownload(300000));
  EXPECT_EQ(FilesIn(PartialFileRecordFolder()), std::vector<std::string>{})
      << "the finished file is still recorded";
  for (const auto& name : FilesIn(folder))
    if (name != "running.dat") g_unlink((folder + "/" + name).c_str());
}

// A tmpfs of its own, for a full disk or a read-only folder; unmounted (even
// while the engine still holds a file in it) when the test ends.
class SmallDisk {
 public:
  SmallDisk(const std::string& path, const char* options) : path_(path) {
    g_mkdir_with_parents(path.c_str(), 0755);
    mounted_ = mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) == 0;
    if (!mounted_) error_ = g_strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

// A file that cannot be written is told by its cause, in the user's words,
// with what to do; never as a broken connection. Nothing is left behind.
TEST_F(DownloadTest, WriteFailuresAreToldByTheirCause) {
  enum class Fault { kFull, kReadOnly, kFolderRemoved };
  struct Case {
    const char* what;
    Fault fault;
    const char* cause;
  } cases[] = {
      {"disk full", Fault::kFull, "磁盘空间不足"},
      {"no permission", Fault::kReadOnly, "没有写入权限"},
      {"folder removed while it comes", Fault::kFolderRemoved, "文件夹不存在"},
  };
  const std::string gate = std::string(g_get_home_dir()) + "/release-download";
  support::GChars escaped(g_uri_escape_string(gate.c_str(), nullptr, FALSE));
  hold_answers = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notices.clear();
    held.clear();
    g_unlink(gate.c_str());
    const std::string target = folder + "/课件";
    std::unique_ptr<SmallDisk> disk;
    if (c.fault == Fault::kFull) disk = std::make_unique<SmallDisk>(target, "size=1m");
    if (c.fault == Fault::kReadOnly) {
      if (geteuid() == 0) {
        disk = std::make_unique<SmallDisk>(target, "size=64k");
        if (disk->mounted())
          mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
      } else {
        g_mkdir_with_parents(target.c_str(), 0755);
        g_chmod(target.c_str(), 0555);
      }
    }
    if (disk && !disk->mounted()) {
      std::cout << "[ SKIPPED  ] " << c.what << ": no tmpfs can be mounted here (" << disk->error()
                << ")\n";
      continue;
    }
    const std::string query =
        c.fault == Fault::kFolderRemoved ? std::string("&gate=") + escaped.get() : "";
    pane->Navigate(server.Url("/download?name=big.dat&size=3000000" + query));
    ASSERT_TRUE(RunUntil([&] { return held.size() == 1; }));
    held[0](target + "/big.dat");
    if (c.fault == Fault::kFolderRemoved) {
      ASSERT_TRUE(RunUntil([&] { return !FilesIn(target).empty(); }));
      for (const auto& name : FilesIn(target)) g_unlink((target + "/" + name).c_str());
      ASSERT_EQ(g_rmdir(target.c_str()), 0);
      WriteFile(gate, "");
    }
    ASSERT_TRUE(RunUntil([&] { return !notices.empty(); }));
    EXPECT_NE(notices[0].find(c.cause), std::string::npos) << notices[0];
    EXPECT_LT(notices[0].find(c.cause), notices[0].find("（详细信息"))
        << "the system's words come first";
    EXPECT_EQ(notices[0].find("网络"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("请"), std::string::npos)
        << "it does not say what to do: " << notices[0];
    ASSERT_TRUE(RunUntil([&] { return UnfinishedDownloads() == 0; }));
    testing::RunFor(0.3);
    EXPECT_EQ(FilesIn(target), std::vector<std::string>{}) << "a partial file is left";
    EXPECT_EQ(FilesIn(PartialFileRecordFolder()), std::vector<std::string>{});
    disk.reset();
    g_chmod(target.c_str(), 0755);
    g_rmdir(target.c_str());
  }
}

// How the engine's temporary file beside a download is found: among the
// files that a process (here the test itself) holds open in that folder.
TEST(DownloadEngineFiles, AFileAProcessHoldsOpenInTheFolderIsFound) {
  const std::string folder = std::string(g_get_home_dir()) + "/open-files";
  g_mkdir_with_parents((folder + "/inner").c_str(), 0755);
  const std::string held = folder + "/.goutputstream-A1B2C3",
                    deeper = folder + "/inner/.goutputstream-D4E5F6";
  EXPECT_EQ(OpenFileOf({getpid()}, folder, kEngineTemporaryPrefix), "");
  std::ofstream in_subfolder(deeper);
  EXPECT_EQ(OpenFileOf({getpid()}, folder, kEngineTemporaryPrefix), "")
      << "a file in another folder";
  std::ofstream open(held);
  EXPECT_EQ(OpenFileOf({getpid()}, folder, kEngineTemporaryPrefix), held);
}

TEST(DownloadNotices, LongTextWrapsWithinTheScreen) {
  std::string path = "/home/user/Downloads/";
  for (int i = 0; i < 80; ++i) path += "课件";
  path += std::string(200, 'x') + ".pptx";
  NoticeBoxes().Show(nullptr, "下载的文件无法保存为：\n" + path + "\nFile name too long", nullptr);
  GtkWidget* box = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    const auto boxes = test_toplevels::OfType(GTK_TYPE_MESSAGE_DIALOG);
    box = boxes.empty() ? nullptr : boxes.back();
    return box != nullptr;
  }));
  testing::RunFor(0.3);
  GdkRectangle screen;
  gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default()), &screen);
  EXPECT_LE(gtk_widget_get_allocated_width(box), screen.width * 3 / 4) << "screen " << screen.width;
  gtk_widget_destroy(box);
}

TEST(DownloadNames, NamesCannotLeaveTheFolder) {
  struct Case {
    std::string suggested;
    std::string proposed;
  } cases[] = {
      {"课件.ppt", "课件.ppt"},
      {"../../.bashrc", "bashrc"},
      {"a/b/c.txt", "c.txt"},
      {"..", "下载"},
      {"", "下载"},
      {".hidden", "hidden"},
      {std::string(300, 'x') + ".txt", std::string(228, 'x') + ".txt"},
      // Cut before a character, never inside one (each is three bytes).
      {std::string(1, 'a').append([] {
         std::string s;
         for (int i = 0; i < 90; ++i) s += "课";
         return s;
       }()) +
           ".doc",
       std::string(1, 'a').append([] {
         std::string s;
         for (int i = 0; i < 75; ++i) s += "课";
         return s;
       }()) +
           ".doc"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.suggested), c.proposed) << c.suggested;
}

TEST(DownloadFolder, AFolderThatCannotBeOneFallsBackToHome) {
  const std::string home = std::string(g_get_home_dir()) + "/folder-cases";
  g_mkdir_with_parents(home.c_str(), 0755);
  const std::string dangling = home + "/Downloads";
  g_unlink(dangling.c_str());
  ASSERT_EQ(symlink((home + "/gone").c_str(), dangling.c_str()), 0);
  const std::string file = home + "/a-file";
  WriteFile(file, "not a folder");
  const std::string made = home + "/made/here";
  struct Case {
    const char* special;
    std::string folder;
  } cases[] = {
      {nullptr, home},       // ~/Downloads a dangling link
      {"", home},            // the same, the desktop naming none
      {file.c_str(), home},  // the desktop's folder is a file
      {made.c_str(), made},  // missing: made
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DownloadsFolder(c.special, home), c.folder) << (c.special ? c.special : "(none)");
    EXPECT_TRUE(g_file_test(c.folder.c_str(), G_FILE_TEST_IS_DIR));
  }
}

TEST(DownloadNames, TemporaryNamesAreKnown) {
  struct Case {
    const char* name;
    bool temporary;
  } cases[] = {
      {"课件.ppt.Ab12Cd.part", true},
      {"课件.ppt.Ab12Cd.part.wkdownload", true},
      {"课件.ppt", false},
      {"课件.ppt.part", false},  // a user's own
      {"课件.Ab1.part", false},
      {".Ab12Cd.part", false},
      {"课件.ppt.Ab-2Cd.part", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryDownloadName(c.name), c.temporary) << c.name;
}

TEST(DownloadSaveDialog, NeverOffersAnotherDownloadsTemporaryFile) {
  // Another download of the same name is being written in the folder; the
  // dialog reads the folder after it was given the name, and must not
  // complete the name into that file's.
  const std::string folder = std::string(g_get_home_dir()) + "/same-name";
  g_mkdir_with_parents(folder.c_str(), 0755);
  WriteFile(folder + "/same.dat.Ab12Cd.part", "being written");
  WriteFile(folder + "/same.dat.Ab12Cd.part.wkdownload", "being written");
  // A folder of many files is read after the dialog has the keyboard, as
  // a user's Downloads folder often is: the name is then completed.
  for (int i = 0; i < 4000; ++i) WriteFile(folder + "/file-" + std::to_string(i) + ".dat", "");
  std::optional<std::string> chosen;
  bool answered = false;
  SaveDialogs dialogs(std::make_shared<CentredOverPane>());
  dialogs.Ask({nullptr, "same.dat", folder, {}}, [&](std::optional<std::string> path) {
    chosen = std::move(path);
    answered = true;
  });
  auto choosers = test_toplevels::OfType(GTK_TYPE_FILE_CHOOSER_DIALOG);
  ASSERT_EQ(choosers.size(), 1u);
  GtkWidget* dialog = choosers[0];
  ASSERT_TRUE(RunUntil([&] { return bool(gtk_window_is_active(GTK_WINDOW(dialog))); }));
  testing::RunFor(2);  // the folder read and any completion made
  support::GChars name(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog)));
  if (g_strcmp0(name.get(), "same.dat") != 0) {
    gtk_widget_destroy(dialog);  // (accepted, it would ask to replace that file)
    FAIL() << "the dialog offers " << name.get();
  }
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(RunUntil([&] { return answered; }));
  EXPECT_EQ(chosen.value_or(""), folder + "/same.dat");
}

TEST(DownloadRowTexts, AmountSpeedAndStateReadAsTheUserExpects) {
  struct Case {
    std::uint64_t received, expected;
    double speed;
    const char* amount;
    const char* speed_text;
  } cases[] = {
      {0, 0, -1, "已下载 0 字节", "速度：正在计算…"},
      {512, 0, 100, "已下载 512 字节", "速度：100 字节/秒"},  // no length: no time left
      {5'000'000, 20'000'000, 1'000'000, "5.0 MB / 20.0 MB（25%）",
       "速度：1.0 MB/秒，剩余时间：约 15 秒"},
      {19'999'999, 20'000'000, 1'000'000, "20.0 MB / 20.0 MB（99%）",  // never 100 % early
       "速度：1.0 MB/秒，剩余时间：约 1 秒"},
      {1'000'000, 20'000'000, 0, "1.0 MB / 20.0 MB（5%）", "速度：0 字节/秒，剩余时间：未知"},
      {1'000'000, 400'000'000, 50'000, "1.0 MB / 400.0 MB（0%）",
       "速度：50.0 kB/秒，剩余时间：约 2 小时 13 分"},
      {2'000, 1'000, 10, "2.0 kB / 1.0 kB（100%）", "速度：10 字节/秒"},  // more than announced
  };
  // GLib puts a no-break space between a size and its unit.
  const auto plain = [](const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
      if (text.compare(at, 2, "\xC2\xA0") == 0) {
        out += ' ';
        at += 2;
      } else {
        out += text[at++];
      }
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.received);
    EXPECT_EQ(plain(DownloadProgress::AmountText(c.received, c.expected)), c.amount);
    EXPECT_EQ(plain(DownloadProgress::SpeedText(c.received, c.expected, c.speed)), c.speed_text);
  }
  const std::pair<Download::State, const char*> states[] = {
      {Download::State::kRunning, "正在下载"},
      {Download::State::kCompleted, "下载完成"},
      {Download::State::kFailed, "下载失败"},
      {Download::State::kCancelled, "已取消"}};
  for (const auto& [state, text] : states) EXPECT_EQ(DownloadProgress::StateText(state), text);
}

TEST(DownloadNotificationTexts, SayTheEndTheNameAndACausesFirstLine) {
  struct Case {
    bool completed;
    const char* failure;
    const char* summary;
    const char* body;
  } cases[] = {
      {true, "", "下载完成", "课件.pptx"},
      {false, "磁盘空间不足：还需 2 MB。\n(No space left on device)", "下载失败",
       "课件.pptx\n磁盘空间不足：还需 2 MB。"},
      {false, "", "下载失败", "课件.pptx"},
  };
  for (const Case& c : cases) {
    const NotificationText text = DownloadEndedText(c.completed, "课件.pptx", c.failure);
    EXPECT_EQ(text.summary, c.summary);
    EXPECT_EQ(text.body, c.body);
  }
}

}  // namespace
}  // namespace browser
