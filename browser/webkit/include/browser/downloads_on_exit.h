// Downloads outlive the main window: the program ends only once they have.
#pragma once

namespace browser {

// Runs the main loop until every download has ended: completed, failed, or
// cancelled in its progress window. Returns at once when none runs.
void FinishDownloads();

}  // namespace browser
