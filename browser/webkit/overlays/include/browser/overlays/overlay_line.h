// A label laid over a pane's page for a while, then put away by itself: what
// the pane's note at its foot, its notice at its top and its zoom level in
// its middle have in common. Each of them gives its look, place and time.
#pragma once

#include <string>

#include "support/gobject_ref.h"

typedef struct _GtkWidget GtkWidget;

namespace browser {

class OverlayLine {
 public:
  OverlayLine(const OverlayLine&) = delete;
  OverlayLine& operator=(const OverlayLine&) = delete;

  // The line, to be laid over the page (an overlay child of the pane).
  GtkWidget* widget() const { return box_.get(); }
  // Shows `text` in place of what the line said, for the whole time afresh.
  void Show(const std::string& text);
  void Hide();
  // What the line says while it is shown, else empty.
  std::string Text() const;

 protected:
  // How long a line stays: `ms` to the millisecond, or `seconds` on the
  // main loop's shared once-a-second wake-up.
  struct ShownFor {
    unsigned ms = 0;
    unsigned seconds = 0;
  };

  // `box` (a new container, floating) holds the label; `name` is its widget
  // name, by which `css` styles the box and the label in it.
  OverlayLine(GtkWidget* box, const char* name, const char* css, ShownFor shown_for);
  ~OverlayLine();

  GtkWidget* label() const { return label_; }

 private:
  support::GRef<GtkWidget> box_;
  GtkWidget* label_ = nullptr;
  ShownFor shown_for_;
  unsigned timer_ = 0;
};

}  // namespace browser
