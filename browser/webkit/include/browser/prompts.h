// What the engine asks of the program and the user, split by job: where to
// save a download, a notice to read, where a pane's dialog goes, a program
// outside to open an address in, how a running download is shown, whether
// to stop a page that does not answer, and a page's own dialog. The
// program hands the answers to the pane factory (webkit_pane_factory.h);
// the engine asks through them only. Each job's interface is in the header
// named after it under browser/prompts/, public so that a program or a test
// can answer any of them with its own.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace browser {

class SaveQuestions;    // prompts/save_questions.h
class Notices;          // prompts/notices.h
class DialogPlacement;  // prompts/dialog_placement.h
class ExternalOpener;   // prompts/external_opener.h
class DownloadWindows;  // prompts/download_windows.h
class StallQuestions;   // prompts/stall_questions.h
class PageDialogs;      // prompts/page_dialogs.h

struct Prompts {
  std::shared_ptr<SaveQuestions> save;
  std::shared_ptr<Notices> notices;
  std::shared_ptr<DialogPlacement> placement;
  std::shared_ptr<ExternalOpener> external;
  std::shared_ptr<DownloadWindows> downloads;
  std::shared_ptr<StallQuestions> stall;
  std::shared_ptr<PageDialogs> page_dialogs;
  // Tells a screen reader a short text without moving its focus (a
  // download's end, a find's count); may be empty.
  std::function<void(const std::string&)> announce = {};
};

// The desktop's answers: a save dialog, message boxes, dialogs centred over
// the pane, the user's default browser and the desktop's programs, the
// downloads window with a row for each download, a question box for a
// page that does not answer, and a box for a page's own dialog.
Prompts DesktopPrompts();

}  // namespace browser
