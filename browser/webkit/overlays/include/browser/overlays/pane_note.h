// A short line a pane shows at the foot of its page for a few seconds, to
// say what became of something the page asked for ("已交给邮件程序…",
// "不能打开此类地址…"), the way a browser tells it without a box to close.
#pragma once

#include "browser/overlays/overlay_line.h"

namespace browser {

// Show(text) puts `text` in place of what the line said; it goes by itself.
// Text() tells tests what it says.
class PaneNote : public OverlayLine {
 public:
  PaneNote();
};

}  // namespace browser
