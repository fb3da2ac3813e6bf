// A short line a pane shows at the foot of its page for a few seconds, to
// say what became of something the page asked for ("已交给邮件程序…",
// "不能打开此类地址…"), the way a browser tells it without a box to close.
#pragma once

#include <string>

#include "support/gobject_ref.h"

typedef struct _GtkWidget GtkWidget;

namespace browser {

class PaneNote {
 public:
  PaneNote();
  ~PaneNote();
  PaneNote(const PaneNote&) = delete;
  PaneNote& operator=(const PaneNote&) = delete;

  // The line, to be laid over the page (an overlay child of the pane).
  GtkWidget* widget() const { return box_.get(); }
  // Shows `text` in place of what the line said; it goes by itself.
  void Show(const std::string& text);
  void Hide();
  // What the line says while it is shown, else empty (for tests).
  std::string Text() const;

 private:
  support::GRef<GtkWidget> box_;
  GtkWidget* label_ = nullptr;
  unsigned timer_ = 0;
};

}  // namespace browser
