#include "browser/dialogs/script_dialogs.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browser/prompts.h"
#include "browser/prompts/page_dialogs.h"
#include "browser/prompts/view_prompts.h"

namespace browser {

struct ScriptDialogs::State {
  struct Open;
  std::vector<Open*> open;
  int holds = 0;
};

namespace {

constexpr const char* kBlocked = "velmaro-dialogs-blocked";   // this page's dialogs are refused
constexpr const char* kShownCount = "velmaro-dialogs-shown";  // of this page, so far

using State = ScriptDialogs::State;

}  // namespace

struct ScriptDialogs::State::Open {
  WebKitScriptDialog* dialog;  // one reference
  WebKitWebView* view;         // weak: cleared when the view goes
  std::function<void()> withdraw = {};
};

namespace {

using OpenDialog = State::Open;

// What a browser answers for a dialog nobody answers.
void AnswerUnseen(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:  // no text set: the page gets null
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    default: break;
  }
}

// Gives the page its answer (none: the dialog was taken back unanswered)
// and lets the dialog go.
void Finish(State& state, OpenDialog* open, const PageDialogAnswer* answer) {
  auto& all = state.open;
  all.erase(std::remove(all.begin(), all.end(), open), all.end());
  if (!answer) {
    if (auto withdraw = std::exchange(open->withdraw, nullptr)) withdraw();
  }
  WebKitScriptDialog* dialog = open->dialog;
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (!answer || !answer->by_user) {
    AnswerUnseen(dialog);
  } else if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM ||
             type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, answer->accepted);
  } else if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && answer->accepted) {
    webkit_script_dialog_prompt_set_text(dialog, answer->text.c_str());
  }
  if (open->view && answer && answer->by_user && answer->block)
    g_object_set_data(G_OBJECT(open->view), kBlocked, GINT_TO_POINTER(1));
  if (open->view)
    g_object_remove_weak_pointer(G_OBJECT(open->view), reinterpret_cast<gpointer*>(&open->view));
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
  delete open;
}

PageDialog::Kind KindOf(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: return PageDialog::Kind::kConfirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: return PageDialog::Kind::kPrompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: return PageDialog::Kind::kLeave;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    default: return PageDialog::Kind::kAlert;
  }
}

void Show(const std::shared_ptr<State>& state, WebKitWebView* view, WebKitScriptDialog* dialog,
          PageDialogs& dialogs) {
  const int shown = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kShownCount)) + 1;
  g_object_set_data(G_OBJECT(view), kShownCount, GINT_TO_POINTER(shown));

  PageDialog asked{.kind = KindOf(dialog), .offers_block = shown > 1};
  asked.text = asked.kind == PageDialog::Kind::kLeave ? "是否离开此网页？您所做的更改可能不会保存。"
                                                      : webkit_script_dialog_get_message(dialog);
  if (asked.kind == PageDialog::Kind::kPrompt)
    asked.default_text = webkit_script_dialog_prompt_get_default_text(dialog);

  auto* open = new OpenDialog{webkit_script_dialog_ref(dialog), view};
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&open->view));
  state->open.push_back(open);
  // The main window stays usable: a tile or the toolbar still works while
  // the page waits for its answer. (Once its engine has gone, the dialog
  // was closed with it.)
  auto withdraw =
      dialogs.Show(GTK_WIDGET(view), asked,
                   [weak = std::weak_ptr<State>(state), open](const PageDialogAnswer& answer) {
                     if (const auto state = weak.lock()) Finish(*state, open, &answer);
                   });
  // (Unless it was answered at once.)
  if (std::find(state->open.begin(), state->open.end(), open) != state->open.end())
    open->withdraw = std::move(withdraw);
}

gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  const auto state = static_cast<std::weak_ptr<State>*>(data)->lock();
  if (!state) {
    AnswerUnseen(dialog);  // its engine has gone: nobody to ask
    return TRUE;
  }
  const bool leaving =
      webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  if (!gtk_widget_is_drawable(GTK_WIDGET(view)) || g_object_get_data(G_OBJECT(view), kBlocked) ||
      (state->holds > 0 && !leaving)) {
    AnswerUnseen(dialog);
    return TRUE;
  }
  const Prompts* prompts = PromptsOf(view);
  if (!prompts || !prompts->page_dialogs) {
    AnswerUnseen(dialog);  // a view no pane made: nobody to ask
    return TRUE;
  }
  Show(state, view, dialog, *prompts->page_dialogs);
  return TRUE;
}

// A new page starts with no dialogs shown and none refused.
void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  g_object_set_data(G_OBJECT(view), kBlocked, nullptr);
  g_object_set_data(G_OBJECT(view), kShownCount, nullptr);
}

}  // namespace

ScriptDialogs::ScriptDialogs() : state_(std::make_shared<State>()) {}

ScriptDialogs::~ScriptDialogs() { DismissAll(); }

void ScriptDialogs::Handle(WebKitWebView* view) {
  g_signal_connect_data(
      view, "script-dialog", G_CALLBACK(OnScriptDialog), new std::weak_ptr<State>(state_),
      +[](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<State>*>(data); },
      GConnectFlags(0));
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
}

void ScriptDialogs::DismissAll() {
  while (!state_->open.empty()) Finish(*state_, state_->open.back(), nullptr);
}

bool ScriptDialogs::open() const { return !state_->open.empty(); }

void ScriptDialogs::Hold() { ++state_->holds; }
void ScriptDialogs::Release() {
  if (state_->holds > 0) --state_->holds;
}

}  // namespace browser
