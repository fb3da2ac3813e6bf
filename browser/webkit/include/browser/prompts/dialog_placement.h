// Where a dialog asked for by a pane's page goes (prompts.h).
#pragma once

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

namespace browser {

class DialogPlacement {
 public:
  virtual ~DialogPlacement() = default;
  // Places `dialog` over `pane`. Called before the dialog is shown.
  virtual void OverPane(GtkWindow* dialog, GtkWidget* pane) = 0;
};

}  // namespace browser
