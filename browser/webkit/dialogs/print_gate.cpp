#include "browser/dialogs/print_gate.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "browser/dialogs/print_dialog.h"
#include "browser/user_input/user_activation.h"

namespace browser {

bool PrintIfAllowed(WebKitWebView* view, PrintCause cause) {
  // A view that is not on screen shows its user nothing to print.
  if (!view || !gtk_widget_is_drawable(GTK_WIDGET(view))) return false;
  if (cause == PrintCause::kPageScript &&
      (PrintDialogOpen(view) || !ConsumeUserActivation(view, Activated::kPrint)))
    return false;
  OpenPrintDialog(view);
  return true;
}

}  // namespace browser
