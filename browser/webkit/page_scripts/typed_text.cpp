/*
 * Keeps a set of top-page addresses that hold typed text or a leave guard, so the question can be
 * answered without asking the page. One script, in the page's own world, wraps the ways of setting
 * a beforeunload handler and fires a document event; the other, in a separate world, hears that
 * event as well as input and posts messages. OnMessage turns "loaded" into an erase and "holding"
 * into an insert on TypedPages. The script posts "loaded" first and "holding" at most once per
 * document, so a reload starts from nothing held.
 */
#include "browser/page_scripts/typed_text.h"

#include <webkit2/webkit2.h>

#include "browser/page_scripts/frame_script.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

constexpr const char* kHandlerName = "velmaroTyped";
// Takes the place of GUARD in both scripts. It must not itself contain GUARD in capitals, or the
// loop in WithGuardEvent would never end.
constexpr const char* kGuardEvent = "velmaro-leave-guard";

// In our own world: what the page cannot see or change. Input events reach
// the listeners of every world; a leave guard is told by the page world's
// part below (an event on the document) or by the body's attribute.
constexpr const char* kReportScript = R"JS((() => {
  if (window !== window.top) return;
  const handler = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.velmaroTyped;
  if (!handler) return;
  const url = location.href;
  if (url.length > 8192) return;
  const post = (kind) => { try { handler.postMessage({ kind, url }); } catch (e) {} };
  post('loaded');
  let told = false;
  const holding = () => { if (!told) { told = true; post('holding'); } };
  const editable = (t) => t && (t.localName === 'input' || t.localName === 'textarea' ||
                                t.localName === 'select' || t.isContentEditable);
  window.addEventListener('input', (e) => { if (editable(e.target)) holding(); }, true);
  window.addEventListener('change', (e) => { if (editable(e.target)) holding(); }, true);
  document.addEventListener('GUARD', holding, true);
  const attribute = () => {
    if (document.body && document.body.hasAttribute('onbeforeunload')) holding();
  };
  document.addEventListener('DOMContentLoaded', attribute);
})();)JS";

// In the page's world, before its scripts: a beforeunload handler set
// through either of the page's ways is told to our part. The page's own
// calls behave as before.
constexpr const char* kGuardScript = R"JS((() => {
  if (window !== window.top) return;
  const tell = () => { try { document.dispatchEvent(new Event('GUARD')); } catch (e) {} };
  const add = EventTarget.prototype.addEventListener;
  EventTarget.prototype.addEventListener = function (type, ...rest) {
    if (this === window && String(type).toLowerCase() === 'beforeunload') tell();
    return add.call(this, type, ...rest);
  };
  const own = Object.getOwnPropertyDescriptor(window, 'onbeforeunload');
  const shared = Object.getOwnPropertyDescriptor(Window.prototype, 'onbeforeunload');
  const d = own || shared;
  if (d && d.set && d.configurable !== false) {
    Object.defineProperty(window, 'onbeforeunload', {
      configurable: true, enumerable: d.enumerable,
      get() { return d.get.call(this); },
      set(v) { if (typeof v === 'function') tell(); d.set.call(this, v); },
    });
  }
})();)JS";

// Puts the one event name into either script, so that the sender and the listener agree. Each pass
// searches from the start again, until no GUARD is left.
std::string WithGuardEvent(const char* script) {
  std::string text = script;
  for (std::size_t at; (at = text.find("GUARD")) != std::string::npos;)
    text.replace(at, 5, kGuardEvent);
  return text;
}

std::string StringProperty(JSCValue* object, const char* name) {
  auto value = support::GRef<JSCValue>::Adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return {};
  support::GChars text(jsc_value_to_string(value.get()));
  return text ? text.get() : "";
}

void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(message)) return;
  const std::string kind = StringProperty(message, "kind");
  const std::string url = StringProperty(message, "url");
  // The address is the only key TypedPages has, so a message without one can change nothing.
  if (url.empty()) return;
  auto& pages = *static_cast<TypedPages*>(data);
  if (kind == "loaded") pages.Loaded(url);
  if (kind == "holding") pages.Holding(url);
}

// Takes over the caller's reference: the manager keeps its own, so the caller must not use the
// script afterwards.
void AddScript(WebKitUserContentManager* manager, WebKitUserScript* script) {
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

support::SignalConnection InstallTypedTextScript(WebKitUserContentManager* manager,
                                                 TypedPages& pages) {
  // Connected before the handler is registered, so that no message comes while nobody listens.
  support::SignalConnection connection(
      manager, g_signal_connect(manager, "script-message-received::velmaroTyped",
                                G_CALLBACK(OnMessage), &pages));
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kHandlerName,
                                                                       kFrameScriptWorld);
  AddScript(manager, webkit_user_script_new_for_world(WithGuardEvent(kReportScript).c_str(),
                                                      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                      kFrameScriptWorld, nullptr, nullptr));
  // Given no world name, this script runs in the page's own world, as it must: worlds share the
  // document and its events but not their JavaScript objects, so an addEventListener replaced in
  // the separate world would not be the one the page calls.
  AddScript(manager, webkit_user_script_new(
                         WithGuardEvent(kGuardScript).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  return connection;
}

// Keeps at most 64 addresses. The set is ordered by text, so when it is full the address that
// sorts first makes room, whatever its age.
void TypedPages::Holding(const std::string& address) {
  // Bounded: a page cannot fill the program's memory with addresses.
  if (holding_.size() >= kMaxPages) holding_.erase(holding_.begin());
  holding_.insert(address);
}

}  // namespace browser
