// What the engine asks of the program and the user, split by job: where to
// save a download, a notice to read, where a pane's dialog goes, a program
// outside to open an address in, and how a running download is shown. The
// program hands the answers to the pane factory (webkit_pane_factory.h);
// the engine asks through them only. Each job's interface is in the header
// named after it.
#pragma once

#include <memory>

namespace browser {

class SaveQuestions;    // save_questions.h
class Notices;          // notices.h
class DialogPlacement;  // dialog_placement.h
class ExternalOpener;   // external_opener.h
class DownloadWindows;  // download_windows.h

struct Prompts {
  std::shared_ptr<SaveQuestions> save;
  std::shared_ptr<Notices> notices;
  std::shared_ptr<DialogPlacement> placement;
  std::shared_ptr<ExternalOpener> external;
  std::shared_ptr<DownloadWindows> downloads;
};

// The desktop's answers: a save dialog, message boxes, dialogs centred over
// the pane, the user's default browser and the desktop's programs, and the
// downloads window with a row for each download.
Prompts DesktopPrompts();

}  // namespace browser
