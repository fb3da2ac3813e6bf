// A line laid over the top of a pane that tells what the program did to
// its page (for example that a page which stopped answering was ended). It
// stays over whatever page the pane shows next and goes after a while.
#pragma once

#include <string>

#include "support/gobject_ref.h"

typedef struct _GtkWidget GtkWidget;

namespace browser {

class PaneNotice {
 public:
  PaneNotice();
  ~PaneNotice();
  PaneNotice(const PaneNotice&) = delete;
  PaneNotice& operator=(const PaneNotice&) = delete;

  // For the pane's overlay.
  GtkWidget* widget() const { return box_.get(); }
  void Show(const std::string& text);
  void Hide();
  bool shown() const;

  // How long a notice stays.
  static constexpr unsigned kShownMs = 10000;

 private:
  support::GRef<GtkWidget> box_;
  GtkWidget* label_ = nullptr;
  unsigned timer_ = 0;
};

}  // namespace browser
