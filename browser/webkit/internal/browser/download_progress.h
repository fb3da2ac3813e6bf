// A small window that shows one download's file name and progress.
#pragma once

#include <string>

#include "support/gobject_ref.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace browser {

class DownloadProgress {
 public:
  DownloadProgress(GtkWindow* parent, const std::string& file_name);
  ~DownloadProgress();
  DownloadProgress(const DownloadProgress&) = delete;
  DownloadProgress& operator=(const DownloadProgress&) = delete;

  // `fraction` in [0, 1], or negative when the size is unknown.
  void Update(double fraction, unsigned long long received_bytes);

 private:
  support::GRef<GtkWidget> window_;
  GtkWidget* bar_ = nullptr;  // owned by window_
};

}  // namespace browser
