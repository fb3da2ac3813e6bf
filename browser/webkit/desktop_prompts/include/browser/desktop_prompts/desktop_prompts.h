// The desktop's answers to the engine's prompts (prompts.h), one class per
// job, each in the file named after it. DesktopPrompts() puts them together.
#pragma once

#include <memory>

#include "browser/prompts.h"
#include "browser/prompts/dialog_placement.h"
#include "browser/prompts/download_windows.h"
#include "browser/prompts/external_opener.h"
#include "browser/prompts/notices.h"
#include "browser/prompts/page_dialogs.h"
#include "browser/prompts/save_questions.h"
#include "browser/prompts/stall_questions.h"

namespace browser {

class DownloadsWindow;

// A modal file chooser over the pane, in the question's folder. It stays
// non-blocking (no nested main loop inside a WebKit signal): its answer
// arrives through the dialog's response.
class SaveDialogs final : public SaveQuestions {
 public:
  explicit SaveDialogs(std::shared_ptr<DialogPlacement> placement)
      : placement_(std::move(placement)) {}
  void Ask(const SaveQuestion& question, SaveAnswer answer) override;

 private:
  std::shared_ptr<DialogPlacement> placement_;
};

// The program's message box, in its non-blocking form (support/message_box.h).
class NoticeBoxes final : public Notices {
 public:
  void Show(GtkWindow* parent, const std::string& text, std::function<void()> closed) override;
};

// Centred on the pane's window, frame and all; made no taller than lets it
// stay clear of the frame above the panes (the tiles), when it can be.
class CentredOverPane final : public DialogPlacement {
 public:
  void OverPane(GtkWindow* dialog, GtkWidget* pane) override;
};

// The user's default browser, watched for its first seconds
// (browser_launch.h), and the desktop's programs for schemes and files.
class DesktopPrograms final : public ExternalOpener {
 public:
  BrowserLaunch OpenInBrowser(const std::string& uri, BrowserTaken taken,
                              BrowserFailed failed) override;
  void OpenWithHandler(const std::string& uri,
                       std::function<void(bool launched, const std::string& error)> done) override;
  bool OpenWithDefault(const std::string& uri, std::string* error) override;
};

// The session's downloads window, a row for each download with its
// progress and, once the file is complete, where it is (downloads_window.h).
class ProgressWindows final : public DownloadWindows {
 public:
  ProgressWindows();
  ~ProgressWindows() override;
  void Show(Download& download) override;

 private:
  std::unique_ptr<DownloadsWindow> window_;  // its rows stay while these prompts do
};

// The program's message box with 等待 and 停止此网页, titled 此网页没有响应.
class StallBoxes final : public StallQuestions {
 public:
  std::function<void()> Ask(GtkWindow* parent, std::function<void(bool stop)> answer) override;
};

// The program's box in its page look (support/message_box.h), titled
// 网页消息, placed over the pane as every dialog of a page is.
class PageDialogBoxes final : public PageDialogs {
 public:
  explicit PageDialogBoxes(std::shared_ptr<DialogPlacement> placement)
      : placement_(std::move(placement)) {}
  std::function<void()> Show(GtkWidget* pane, const PageDialog& dialog,
                             std::function<void(const PageDialogAnswer&)> answer) override;

 private:
  std::shared_ptr<DialogPlacement> placement_;
};

}  // namespace browser
