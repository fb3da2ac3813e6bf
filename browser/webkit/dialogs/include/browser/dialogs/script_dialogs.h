// Script dialogs (alert, confirm, prompt, leave-the-page) of the panes'
// pages. The panes of a web process (those of one site) wait while a
// dialog of one of them is open:
// - a view that is not on screen answers at once, as a browser answers a
//   dialog nobody can see: alert dismissed, confirm false, prompt null,
//   leave: yes;
// - a shown view's dialog is asked through its pane's prompts
//   (prompts/page_dialogs.h), beside the main window (which stays
//   usable); from a page's second dialog on it
//   offers "阻止此网页显示更多对话框", after which that page's dialogs are
//   answered at once until it is left;
// - while the user's own request (a tile, the toolbar) waits for the web
//   process, open dialogs are closed and new ones (except leave-the-page,
//   which that request itself raises) answered at once, so the request is
//   not held up.
#pragma once

#include <memory>

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// The script dialogs of one engine's views. Gone, it closes those still
// open as if the user had dismissed them, and the dialogs its views raise
// afterwards are answered at once.
class ScriptDialogs {
 public:
  ScriptDialogs();
  ~ScriptDialogs();
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

  // Connects the handling to `view`.
  void Handle(WebKitWebView* view);

  // Closes every open dialog as if the user had dismissed it.
  void DismissAll();
  // True while a dialog waits for the user's answer.
  bool open() const;
  // While held (counted), new dialogs other than leave-the-page are
  // answered at once.
  void Hold();
  void Release();

  struct State;

 private:
  // Shared with the views' handlers and the open dialogs' answers, which
  // may come after this object has gone.
  std::shared_ptr<State> state_;
};

}  // namespace browser
