/*
 * Answers a page's script dialogs without showing anything while its view cannot be drawn, so that
 * a hidden page does not wait for a user who cannot see it.
 */
#include "browser/script_dialogs.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace browser {
namespace {

gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  // FALSE leaves a visible view's dialog to WebKit's default handling.
  if (gtk_widget_is_drawable(GTK_WIDGET(view))) return FALSE;
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    // Confirmed, so that an unseen page cannot hold up leaving it.
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:  // no text set: the page gets null
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    default:
      break;
  }
  return TRUE;
}

}  // namespace

void AnswerDialogsWhileUnseen(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
}

}  // namespace browser
