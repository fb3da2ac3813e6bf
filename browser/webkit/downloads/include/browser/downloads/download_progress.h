// One download's row in the downloads window (downloads_window.h): its file
// name, progress bar, amount and speed, and state; 取消 while it runs,
// 打开文件 and 打开文件夹 once the file is complete, the failure's words when
// it failed. The row stays once the download has ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "browser/downloads/download.h"
#include "browser/prompts.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace browser {

class DownloadProgress {
 public:
  // Called once, when the download has ended (its final state passed).
  using Ended = std::function<void(DownloadProgress&)>;

  // A row that follows `download` from now on.
  static std::shared_ptr<DownloadProgress> Follow(Download& download, Ended ended);

  ~DownloadProgress();
  DownloadProgress(const DownloadProgress&) = delete;
  DownloadProgress& operator=(const DownloadProgress&) = delete;

  GtkWidget* widget() const { return row_; }
  Download::State state() const { return state_; }
  const std::string& file_name() const { return name_; }
  // The saved file, once complete.
  const std::string& path() const { return path_; }
  const std::string& failure() const { return failure_; }

  // The row's texts: "12.5 MB / 20.0 MB（62%）" from bytes received and
  // expected (0: unknown); "速度：1.2 MB/秒，剩余时间：约 7 秒" from those and
  // the speed in bytes/s (negative: not known yet); the state's word.
  static std::string AmountText(std::uint64_t received, std::uint64_t expected);
  static std::string SpeedText(std::uint64_t received, std::uint64_t expected,
                               double bytes_per_second);
  static std::string StateText(Download::State state);

 private:
  DownloadProgress(Download& download, Ended ended);
  void Update(const Download& download);
  void Completed(const std::string& path);
  void Failed(const std::string& failure);
  void Cancelled();
  // Puts these buttons in place of the row's buttons; the first takes the
  // keyboard if one of the old ones had it.
  void SetButtons(std::initializer_list<std::pair<const char*, GCallback>> buttons);
  GtkWindow* Window() const;
  double Speed(std::uint64_t received);

  GtkWidget* row_ = nullptr;  // held; the rest is owned by it
  GtkWidget* name_label_ = nullptr;
  GtkWidget* state_label_ = nullptr;
  GtkWidget* bar_ = nullptr;
  GtkWidget* amount_ = nullptr;
  GtkWidget* detail_ = nullptr;
  GtkWidget* buttons_ = nullptr;
  Download* download_ = nullptr;  // while it runs
  Ended ended_;
  Download::State state_ = Download::State::kRunning;
  std::string name_, path_, failure_;
  Prompts prompts_;  // its download's, to open the file with
  using Clock = std::chrono::steady_clock;
  std::deque<std::pair<Clock::time_point, std::uint64_t>> samples_;  // the last few seconds
  Clock::time_point shown_text_at_{};
};

}  // namespace browser
