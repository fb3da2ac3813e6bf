// Script dialogs (alert, confirm, prompt, leave-the-page) of a view that is
// not on screen. WebKit draws them inside the view, so nobody could ever
// answer one, and since all panes share one web process every pane would
// wait with it. Such a view answers at once, as a browser answers a dialog
// nobody can see: alert dismissed, confirm false, prompt null, leave: yes.
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// Connects the answering to `view`; dialogs of the view while it is shown
// are left to the engine (the user answers them).
void AnswerDialogsWhileUnseen(WebKitWebView* view);

}  // namespace browser
