/*
 * Passes each download on to the window DownloadsWindow::Instance() returns, keeping nothing here.
 */
#include "browser/downloads/downloads_window.h"
#include "browser/prompts/desktop_prompts.h"

namespace browser {

void ProgressWindows::Show(Download& download) { DownloadsWindow::Instance().Add(download); }

}  // namespace browser
