/*
 * Turns Alt+Left and Alt+Right pressed in a page into history steps of -1 and 1, unless the page
 * cancels the key. A script in each frame posts the step to a message handler, whose signal passes
 * it on to listener_. The message carries the step alone, not the view it came from.
 */
#include "browser/navigation/history_keys.h"

#include <webkit2/webkit2.h>

namespace browser {
namespace {

// Script and handler must share this world: a handler registered in one is not visible from
// another, the page's own included.
constexpr const char* kWorld = "velmaro-keys";
// Also spelled out in kScript and in the signal's detail in Install; all three must match.
constexpr const char* kHandlerName = "velmaroKeys";

// The page's own listeners may cancel the key after ours has run (they
// may be registered later, or on the window too): look once the event's
// dispatch is over.
constexpr const char* kScript = R"JS(
(() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.velmaroKeys;
  if (!handler) return;
  window.addEventListener('keydown', (e) => {
    if (!e.altKey || e.ctrlKey || e.shiftKey || e.metaKey) return;
    const step = e.key === 'ArrowLeft' ? -1 : e.key === 'ArrowRight' ? 1 : 0;
    if (!step) return;
    setTimeout(() => {
      if (!e.defaultPrevented) { try { handler.postMessage(step); } catch (x) {} }
    }, 0);
  }, true);
})();
)JS";

}  // namespace

void HistoryKeys::Install(WebKitUserContentManager* manager) {
  // Connected before the handler is registered, so that no message arrives unheard.
  message_ = support::SignalConnection(
      manager, g_signal_connect(manager, "script-message-received::velmaroKeys",
                                G_CALLBACK(+[](WebKitUserContentManager*,
                                               WebKitJavascriptResult* result, gpointer self) {
                                  JSCValue* message = webkit_javascript_result_get_js_value(result);
                                  if (!jsc_value_is_number(message)) return;
                                  const int step = jsc_value_to_int32(message);
                                  // Read at each message, so a listener set after Install still
                                  // counts.
                                  const auto& listener = static_cast<HistoryKeys*>(self)->listener_;
                                  if ((step == -1 || step == 1) && listener) listener(step);
                                }),
                                this));
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kHandlerName,
                                                                       kWorld);
  // The focused frame gets the key, so the top frame's script alone would miss it.
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace browser
