// Downloads outlive the main window: the program ends only once they have.
#pragma once

namespace browser {

// Runs the main loop until every download has ended (completed, failed, or
// cancelled in its progress window) and the user has closed the box of each
// failure, so that a file lost after the main window closed is still told.
// Returns at once when none runs and no such box is open.
void FinishDownloads();

}  // namespace browser
