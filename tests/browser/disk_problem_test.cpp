// The words for a download that could not be written: each errno the
// program names is told by its cause, and anything else is left to the
// caller's own words.
#include <errno.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "browser/downloads/download_disk_problem.h"

namespace browser {
namespace {

class DiskProblemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GError* error = nullptr;
    char* made = g_dir_make_tmp("disk-problem-XXXXXX", &error);
    ASSERT_NE(made, nullptr) << (error ? error->message : "");
    folder_ = made;
    g_free(made);
  }
  void TearDown() override { rmdir(folder_.c_str()); }

  std::string folder_;
};

bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

TEST_F(DiskProblemTest, EveryNamedErrnoIsToldByItsCause) {
  struct Row {
    int error_number;
    const char* cause;
  } rows[] = {{ENOSPC, "磁盘空间不足"},
              {EDQUOT, "磁盘空间不足"},
              {EACCES, "没有写入权限"},
              {EPERM, "没有写入权限"},
              {EROFS, "没有写入权限"}};
  for (const Row& row : rows) {
    const std::string words = DiskProblem(folder_, row.error_number);
    EXPECT_TRUE(StartsWith(words, row.cause)) << g_strerror(row.error_number) << ": " << words;
    EXPECT_NE(words.find(folder_), std::string::npos) << "names the folder: " << words;
  }
  EXPECT_EQ(DiskProblem(folder_, EIO), "") << "not a problem of the disk's room or rights";
}

TEST_F(DiskProblemTest, AMissingFolderOnlyWhenTheFolderIsReallyGone) {
  // ENOENT or ENOTDIR inside a folder that is there: a name went missing, not the folder.
  for (int error_number : {ENOENT, ENOTDIR})
    EXPECT_EQ(DiskProblem(folder_, error_number), "") << g_strerror(error_number);
  const std::string gone = folder_ + "/unplugged";
  for (int error_number : {ENOENT, ENOTDIR})
    EXPECT_TRUE(StartsWith(DiskProblem(gone, error_number), "文件夹不存在"))
        << g_strerror(error_number);
}

TEST_F(DiskProblemTest, TheEnginesWordsAndTheFolderAsItIsDecide) {
  // The engine's reason carries the system's words for the cause.
  for (int error_number : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS}) {
    const std::string engine = std::string("Error writing: ") + g_strerror(error_number);
    EXPECT_EQ(DiskProblemOfEngine(folder_, engine, false, 0), DiskProblem(folder_, error_number))
        << engine;
  }
  EXPECT_EQ(DiskProblemOfEngine(folder_, "Connection terminated", false, 0), "");
  EXPECT_TRUE(
      StartsWith(DiskProblemOfEngine(folder_ + "/gone", "anything", false, 0), "文件夹不存在"));
  // Only "could not write": the free room decides.
  EXPECT_TRUE(StartsWith(DiskProblemOfEngine(folder_, "write failed", true, UINT64_MAX - 1),
                         "磁盘空间不足"));
  EXPECT_EQ(DiskProblemOfEngine(folder_, "write failed", true, 1), "");
  if (geteuid() != 0) {  // root may write anywhere
    ASSERT_EQ(chmod(folder_.c_str(), 0500), 0);
    EXPECT_TRUE(StartsWith(DiskProblemOfEngine(folder_, "write failed", true, 1), "没有写入权限"));
    chmod(folder_.c_str(), 0700);
  }
}

}  // namespace
}  // namespace browser
