// Where a running download is shown to the user: the engine starts it, the
// program shows it (prompts.h).
#pragma once

namespace browser {

class Download;  // downloads/download.h

class DownloadWindows {
 public:
  virtual ~DownloadWindows() = default;
  // Called once for each download that starts running (the user chose where
  // to save it); what it shows follows the download through Download::Watch.
  virtual void Show(Download& download) = 0;
};

}  // namespace browser
