// Downloads outlive the main window: the program ends only once they have.
#pragma once

namespace browser {

// Runs the main loop until every download has ended (completed, failed, or
// cancelled in the downloads window), the user has closed the box of each
// failure and the desktop has answered each notification of an end, so
// that a file lost or complete after the main window closed is still told.
// Returns at once when none runs and no such box is open.
void FinishDownloads();

}  // namespace browser
