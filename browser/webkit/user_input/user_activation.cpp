/*
 * Keeps one record per view of when the user last acted and what that input has already paid for.
 * The input signals lead through OnInput to NoteUserInput, which stamps the time and renews the
 * grants. The Take and Consume functions then spend them, save questions without any time limit.
 */
#include "browser/user_input/user_activation.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "support/gobject_ref.h"

namespace browser {
namespace {

constexpr const char* kKey = "velmaro-user-activation";
constexpr int kKinds = static_cast<int>(Activated::kCount);

struct Activation {
  gint64 when_us = 0;                // monotonic time of the last input, 0: none yet
  bool used[kKinds] = {};            // grants already taken from that input
  bool save_question_taken = false;  // since that input (or the program's navigation)
};

// Makes the record on first use, so callers get a valid reference even for an unwatched view.
Activation* Of(WebKitWebView* view) {
  if (auto* activation = support::KeptWith<Activation>(view, kKey)) return activation;
  return &support::KeepWith(view, kKey, Activation{});
}

gboolean OnInput(GtkWidget* widget, GdkEvent*, gpointer) {
  NoteUserInput(WEBKIT_WEB_VIEW(widget));
  return FALSE;  // the page gets the event as before
}

}  // namespace

void WatchUserInput(WebKitWebView* view) {
  Of(view);
  g_signal_connect(view, "button-press-event", G_CALLBACK(OnInput), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnInput), nullptr);
  g_signal_connect(view, "touch-event", G_CALLBACK(OnInput), nullptr);
}

void NoteUserInput(WebKitWebView* view) {
  Activation* activation = Of(view);
  activation->when_us = g_get_monotonic_time();
  for (bool& used : activation->used) used = false;
  activation->save_question_taken = false;
}

// Leaves the time and the other grants alone, so a navigation by the program permits no print
// dialog or hand-off.
void AllowSaveQuestion(WebKitWebView* view) { Of(view)->save_question_taken = false; }

bool TakeSaveQuestion(WebKitWebView* view) {
  Activation* activation = Of(view);
  if (activation->save_question_taken) return false;
  activation->save_question_taken = true;
  return true;
}

bool HasUserActivation(WebKitWebView* view) {
  const Activation* activation = Of(view);
  // Microseconds against milliseconds: input at 10 s counts up to and including 15 s.
  return activation->when_us != 0 &&
         g_get_monotonic_time() - activation->when_us <= kUserActivationMs * 1000;
}

bool ConsumeUserActivation(WebKitWebView* view, Activated what) {
  if (!HasUserActivation(view)) return false;
  // Each kind has its own flag, so one click can still yield both a print dialog and a hand-off.
  bool& used = Of(view)->used[static_cast<int>(what)];
  if (used) return false;
  used = true;
  return true;
}

}  // namespace browser
