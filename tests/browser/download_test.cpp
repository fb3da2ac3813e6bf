// Downloads: the save question, the file on disk, and failures.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <fstream>
#include <iterator>

#include "browser/downloads.h"
#include "browser/user_prompts.h"
#include "browser/webkit_pane_factory.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::RunUntil;

// The fixture server's file: byte i is (i * 31 + 7) % 251.
std::string ExpectedDownload(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 31 + 7) % 251);
  return bytes;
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
    SetDestinationChooser([this](const SaveQuestion& q, SaveAnswer answer) {
      questions.push_back(q);
      if (cancel) answer(std::nullopt);
      else answer(q.folder + "/" + q.suggested_name);
    });
    SetNoticeSink([this](GtkWindow*, const std::string& text) { notices.push_back(text); });
  }
  void TearDown() override {
    SetDestinationChooser({});
    SetNoticeSink({});
  }

  testing::TestServer server;
  WebKitPaneFactory factory;
  testing::PaneWindow window;
  std::unique_ptr<Pane> pane;
  std::string folder;
  bool cancel = false;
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
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{name})) << "a temporary file was left behind";
  EXPECT_TRUE(notices.empty());
}

TEST_F(DownloadTest, BrokenConnectionLeavesNothingBehindAndIsShown) {
  pane->Navigate(server.Url("/broken"));
  ASSERT_TRUE(RunUntil([&] { return !notices.empty(); }));
  EXPECT_NE(notices[0].find("断开的下载.dat"), std::string::npos) << notices[0];
  testing::RunFor(0.5);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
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
  testing::RunFor(1.5);
  EXPECT_TRUE(questions.empty()) << "no second save question for the same file";
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
  EXPECT_TRUE(notices.empty());

  pane->SetDropsPlainDownloads(false);
  pane->Navigate(server.Url("/download"));
  EXPECT_TRUE(RunUntil([&] { return questions.size() == 1; }));
}

TEST(DownloadNames, NamesCannotLeaveTheFolder) {
  struct Case {
    const char* suggested;
    const char* proposed;
  } cases[] = {
      {"课件.ppt", "课件.ppt"},
      {"../../.bashrc", "bashrc"},
      {"a/b/c.txt", "c.txt"},
      {"..", "下载"},
      {"", "下载"},
      {".hidden", "hidden"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.suggested), c.proposed) << c.suggested;
}

}  // namespace
}  // namespace browser
