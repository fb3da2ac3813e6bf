#include "browser/dialogs/script_dialogs.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/prompts/view_prompts.h"
#include "browser/window_of.h"

namespace browser {
namespace {

constexpr const char* kBlocked = "velmaro-dialogs-blocked";   // this page's dialogs are refused
constexpr const char* kShownCount = "velmaro-dialogs-shown";  // of this page, so far

int g_holds = 0;

struct OpenDialog {
  WebKitScriptDialog* dialog;  // one reference
  GtkWidget* window;
  GtkWidget* entry = nullptr;  // for a prompt
  GtkWidget* block = nullptr;  // "阻止此网页显示更多对话框"
  WebKitWebView* view;         // weak: cleared when the view goes
};

std::vector<OpenDialog*>& Open() {
  static std::vector<OpenDialog*> open;
  return open;
}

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

void Finish(OpenDialog* open, bool accept, bool answered_by_user) {
  auto& all = Open();
  all.erase(std::remove(all.begin(), all.end(), open), all.end());
  WebKitScriptDialog* dialog = open->dialog;
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (!answered_by_user) {
    AnswerUnseen(dialog);
  } else if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM ||
             type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, accept);
  } else if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && accept) {
    webkit_script_dialog_prompt_set_text(dialog, gtk_entry_get_text(GTK_ENTRY(open->entry)));
  }
  if (open->view && open->block && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(open->block)))
    g_object_set_data(G_OBJECT(open->view), kBlocked, GINT_TO_POINTER(1));
  if (open->view)
    g_object_remove_weak_pointer(G_OBJECT(open->view), reinterpret_cast<gpointer*>(&open->view));
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
  GtkWidget* window = open->window;
  g_signal_handlers_disconnect_matched(window, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, open);
  delete open;
  gtk_widget_destroy(window);
}

void Show(WebKitWebView* view, WebKitScriptDialog* dialog) {
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  const int shown = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kShownCount)) + 1;
  g_object_set_data(G_OBJECT(view), kShownCount, GINT_TO_POINTER(shown));

  auto* open = new OpenDialog{webkit_script_dialog_ref(dialog), nullptr, nullptr, nullptr, view};
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&open->view));
  const bool leaving = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  const std::string text = leaving ? "是否离开此网页？您所做的更改可能不会保存。"
                                   : webkit_script_dialog_get_message(dialog);
  GtkWindow* parent = WindowOf(GTK_WIDGET(view));
  GtkWidget* window =
      gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_OTHER,
                             GTK_BUTTONS_NONE, "%s", text.c_str());
  open->window = window;
  gtk_window_set_title(GTK_WINDOW(window), "网页消息");
  // The main window stays usable: a tile or the toolbar still works while
  // the page waits for its answer.
  gtk_window_set_modal(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(window));
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    open->entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(open->entry),
                       webkit_script_dialog_prompt_get_default_text(dialog));
    gtk_entry_set_activates_default(GTK_ENTRY(open->entry), TRUE);
    gtk_container_add(GTK_CONTAINER(area), open->entry);
  }
  if (shown > 1) {
    open->block = gtk_check_button_new_with_label("阻止此网页显示更多对话框");
    gtk_container_add(GTK_CONTAINER(area), open->block);
  }
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT)
    gtk_dialog_add_button(GTK_DIALOG(window), leaving ? "留下" : "取消", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(window), leaving ? "离开" : "确定", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
  g_signal_connect(window, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
                     Finish(static_cast<OpenDialog*>(data), response == GTK_RESPONSE_OK, true);
                   }),
                   open);
  // Destroyed with the main window: answered as nobody's.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* open = static_cast<OpenDialog*>(data);
                     auto& all = Open();
                     if (std::find(all.begin(), all.end(), open) == all.end()) return;
                     all.erase(std::remove(all.begin(), all.end(), open), all.end());
                     AnswerUnseen(open->dialog);
                     if (open->view)
                       g_object_remove_weak_pointer(G_OBJECT(open->view),
                                                    reinterpret_cast<gpointer*>(&open->view));
                     webkit_script_dialog_close(open->dialog);
                     webkit_script_dialog_unref(open->dialog);
                     delete open;
                   }),
                   open);
  gtk_widget_show_all(area);
  PlaceOverView(GTK_WINDOW(window), view);
  Open().push_back(open);
  gtk_widget_show(window);
}

gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  const bool leaving =
      webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  if (!gtk_widget_is_drawable(GTK_WIDGET(view)) || g_object_get_data(G_OBJECT(view), kBlocked) ||
      (g_holds > 0 && !leaving)) {
    AnswerUnseen(dialog);
    return TRUE;
  }
  Show(view, dialog);
  return TRUE;
}

// A new page starts with no dialogs shown and none refused.
void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  g_object_set_data(G_OBJECT(view), kBlocked, nullptr);
  g_object_set_data(G_OBJECT(view), kShownCount, nullptr);
}

}  // namespace

void HandleScriptDialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
}

void DismissScriptDialogs() {
  while (!Open().empty()) Finish(Open().back(), false, false);
}

bool ScriptDialogOpen() { return !Open().empty(); }

void HoldScriptDialogs() { ++g_holds; }
void ReleaseScriptDialogs() {
  if (g_holds > 0) --g_holds;
}

bool AnswerNewestScriptDialog(bool accept, bool block) {
  if (Open().empty()) return false;
  OpenDialog* open = Open().back();
  if (block) {
    if (!open->block) return false;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(open->block), TRUE);
  }
  gtk_dialog_response(GTK_DIALOG(open->window), accept ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
  return true;
}

bool NewestScriptDialogOffersBlock() { return !Open().empty() && Open().back()->block; }

}  // namespace browser
