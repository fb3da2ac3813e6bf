/*
 * Passes a download on to its progress display and keeps no state.
 */
#include "browser/downloads/download_progress.h"
#include "browser/prompts/desktop_prompts.h"

namespace browser {

void ProgressWindows::Show(Download& download) { DownloadProgress::Show(download); }

}  // namespace browser
