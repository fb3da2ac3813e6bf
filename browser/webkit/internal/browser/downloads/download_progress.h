// The window that follows one download: its name, bytes and percentage,
// speed and time left, and a 取消 button; once the file is complete, 下载完成
// with 打开文件 and 打开所在文件夹. One window per download.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "browser/prompts.h"
#include "support/gobject_ref.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace browser {

class Download;

class DownloadProgress {
 public:
  // Opens the window for a running download; it follows the download and
  // lives until the user closes it once the file is complete (or the
  // download fails or is cancelled). Closed while the file comes, it is
  // hidden, and shown again once the file is complete.
  static void Show(Download& download);

  ~DownloadProgress();
  DownloadProgress(const DownloadProgress&) = delete;
  DownloadProgress& operator=(const DownloadProgress&) = delete;

  // The texts of "12.5 MB / 20.0 MB（62%）" and "速度 1.2 MB/秒，剩余约 7 秒",
  // from bytes received, expected (0: unknown) and the speed in bytes/s
  // (negative: not known yet).
  static std::string AmountText(std::uint64_t received, std::uint64_t expected);
  static std::string SpeedText(std::uint64_t received, std::uint64_t expected,
                               double bytes_per_second);

 private:
  explicit DownloadProgress(Download& download);
  // Makes window_ (without its content) for a download of `parent`'s.
  void MakeWindow(GtkWindow* parent);
  // Puts the content into a window of its own: the main window closed.
  void MoveToOwnWindow();
  // Puts `content` into window_ (below its title bar, if it has one).
  void Hold(GtkWidget* content);
  void Follow(const Download& download);
  void Completed(const std::string& path);
  void Close();
  double Speed(std::uint64_t received);

  support::GRef<GtkWidget> window_;
  GtkWidget* content_ = nullptr;  // all owned by window_
  GtkWidget* heading_ = nullptr;
  GtkWidget* bar_ = nullptr;
  GtkWidget* amount_ = nullptr;
  GtkWidget* speed_ = nullptr;
  GtkWidget* buttons_ = nullptr;
  Download* download_ = nullptr;  // while it runs
  std::string path_;              // the saved file, once complete
  Prompts prompts_;               // its download's, to open the file with
  support::SignalConnection parent_hidden_;
  support::SignalConnection parent_key_pressed_, parent_key_released_;
  bool pointer_inside_ = false;  // over a window made as part of the main one
  using Clock = std::chrono::steady_clock;
  std::deque<std::pair<Clock::time_point, std::uint64_t>> samples_;  // the last few seconds
  Clock::time_point shown_text_at_{};
};

}  // namespace browser
