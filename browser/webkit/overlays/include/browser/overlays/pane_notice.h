// A line laid over the top of a pane that tells what the program did to
// its page (for example that a page which stopped answering was ended). It
// stays over whatever page the pane shows next and goes after a while, or
// at a click on it.
#pragma once

#include "browser/overlays/overlay_line.h"

namespace browser {

class PaneNotice : public OverlayLine {
 public:
  PaneNotice();
};

}  // namespace browser
