/*
 * Adds every download it is shown to one downloads window, made at construction and kept for life.
 */
#include "browser/desktop_prompts/desktop_prompts.h"
#include "browser/downloads/downloads_window.h"

namespace browser {

ProgressWindows::ProgressWindows() : window_(std::make_unique<DownloadsWindow>()) {}
ProgressWindows::~ProgressWindows() = default;

void ProgressWindows::Show(Download& download) { window_->Add(download); }

}  // namespace browser
