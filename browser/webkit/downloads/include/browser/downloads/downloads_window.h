// The downloads window (下载) of one set of prompts: a row for every
// download (download_progress.h), the newest first, kept while the
// prompts last (the program's, until it ends). A
// new download adds its row and brings the window up; closing the window
// only hides it (the downloads go on), and it comes back when a file is
// complete. It stays centred over the main window as it grows.
#pragma once

#include <memory>
#include <vector>

#include "browser/downloads/download_notification.h"
#include "support/gobject_ref.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace browser {

class Download;
class DownloadProgress;

class DownloadsWindow {
 public:
  // The window itself is made for the first download.
  DownloadsWindow() = default;
  ~DownloadsWindow();
  DownloadsWindow(const DownloadsWindow&) = delete;
  DownloadsWindow& operator=(const DownloadsWindow&) = delete;

  // Adds a row for a download that starts running, and brings the window up.
  void Add(Download& download);

  GtkWindow* window() const;

 private:
  // Makes window_ (without its content) over `parent` (null: on its own).
  void MakeWindow(GtkWindow* parent);
  // Puts the content into a window of its own: the main window closed.
  void MoveToOwnWindow();
  void Hold(GtkWidget* content);
  void Ended(DownloadProgress& row, const NotificationsInFlight& in_flight);
  // Centres the window over the main window, once it has its size.
  void Recentre();
  void ForgetParent();

  support::GRef<GtkWidget> window_;
  GtkWidget* content_ = nullptr;  // owned by window_
  GtkWidget* list_ = nullptr;
  GtkWindow* parent_ = nullptr;  // weak: the main window, while it is shown
  std::vector<std::shared_ptr<DownloadProgress>> rows_;
  support::SignalConnection parent_hidden_;
  support::SignalConnection parent_key_pressed_, parent_key_released_;
  bool pointer_inside_ = false;  // over a window made as part of the main one
  int placed_width_ = 0, placed_height_ = 0;
  unsigned recentre_ = 0;
};

}  // namespace browser
