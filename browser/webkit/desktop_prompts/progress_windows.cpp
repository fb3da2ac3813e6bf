#include "browser/desktop_prompts/desktop_prompts.h"
#include "browser/downloads/downloads_window.h"

namespace browser {

void ProgressWindows::Show(Download& download) { DownloadsWindow::Instance().Add(download); }

}  // namespace browser
