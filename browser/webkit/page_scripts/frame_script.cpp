/*
 * Collects what pages report about their own navigations and keeps it for a while, so that a
 * navigation decision can be matched to it by address. The script posts objects whose kind is
 * intent, frame or doc; OnMessage turns them into Add calls on FrameReports, which keeps one queue
 * per kind. An Add call that accepts its report stamps it, counts its size in kept_bytes_ and
 * prunes, so age, number and bytes stay bounded together. TakeIntent consumes what it returns,
 * while FrameFor and IsFrameDocument only look.
 */
#include "browser/page_scripts/frame_script.h"

#include <webkit2/webkit2.h>

#include <algorithm>

#include "support/gobject_ref.h"

namespace browser {
namespace {

// The script's messageHandlers lookup and the signal detail in InstallFrameScript spell out this
// same name, and all three must agree: the script returns at once when it finds no handler of that
// name.
constexpr const char* kHandlerName = "velmaroFrames";

// Runs at the start of every document, in every frame, in our own world.
constexpr const char* kScript = R"JS(
(() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.velmaroFrames;
  if (!handler) return;
  const post = (message) => { try { handler.postMessage(message); } catch (e) {} };
  const MAX_ADDRESS = @MAX_ADDRESS@, MAX_BODY = @MAX_BODY@, MAX_SEEN = 1024;
  const isTop = window === window.top;

  // Where a link or form with target `name` opens.
  const findFrame = (w, name, depth) => {
    if (depth > 8) return false;
    try { const f = w[name]; if (f && f !== w && f.window === f) return true; } catch (e) {}
    let n = 0;
    try { n = w.length; } catch (e) {}
    for (let i = 0; i < n; ++i) {
      try { if (findFrame(w[i], name, depth + 1)) return true; } catch (e) {}
    }
    return false;
  };
  const targetOf = (name) => {
    name = (name || '').trim();
    if (!name) {
      const base = document.querySelector('base[target]');
      name = base ? base.target.trim() : '';
    }
    const lower = name.toLowerCase();
    if (lower === '' || lower === '_self') return { top: isTop, name: isTop ? '' : window.name };
    if (lower === '_top') return { top: true, name: '' };
    if (lower === '_parent') {
      let parentName = '';
      try { parentName = window.parent.name; } catch (e) {}
      return window.parent === window.top ? { top: true, name: '' } : { top: false, name: parentName };
    }
    if (lower === '_blank') return { newWindow: true };
    try { if (window.top.name === name) return { top: true, name: '' }; } catch (e) {}
    return findFrame(window.top, name, 0) ? { top: false, name } : { newWindow: true };
  };
  const intent = (url, method, body, target) => url.length <= MAX_ADDRESS && post({
    kind: 'intent', url, method, body: body.length <= MAX_BODY ? body : '',
    top: !!target.top, newWindow: !!target.newWindow, name: target.name || '' });

  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.ctrlKey || e.shiftKey || e.metaKey) return;
    const a = e.target && e.target.closest && e.target.closest('a[href], area[href]');
    if (!a || a.hasAttribute('download')) return;
    intent(a.href, 'GET', '', targetOf(a.getAttribute('target')));
  });

  window.addEventListener('submit', (e) => {
    if (e.defaultPrevented) return;
    const form = e.target, by = e.submitter;
    const pick = (attr, fallback) => (by && by.hasAttribute(attr)) ? by[attr] : fallback;
    const method = String(pick('formMethod', form.method)).toUpperCase();
    if (method !== 'GET' && method !== 'POST') return;
    const action = pick('formAction', form.action);
    const enctype = String(pick('formEnctype', form.enctype)).toLowerCase();
    let data;
    try { data = new FormData(form, by || undefined); } catch (x) { data = new FormData(form); }
    // The body is rebuilt here the way the engine will encode it; where that
    // cannot be done exactly (multipart boundaries, a legacy page encoding
    // with non-ASCII values) it is left empty rather than guessed.
    const utf8 = document.characterSet.toUpperCase() === 'UTF-8';
    let encoded = '';
    for (const [k, v] of data) {
      if (typeof v !== 'string') { encoded = null; break; }
    }
    if (encoded !== null) encoded = new URLSearchParams(data).toString();
    const exact = encoded !== null && (utf8 || /^[\x00-\x7f]*$/.test(encoded));
    if (method === 'GET') {
      const u = new URL(action);
      u.search = exact ? encoded : '';
      u.hash = '';
      intent(exact ? u.href : '', 'GET', '', targetOf(pick('formTarget', form.target)));
      return;
    }
    let body = '';
    if (exact && enctype === 'application/x-www-form-urlencoded') body = encoded;
    else if (exact && enctype === 'text/plain') {
      for (const [k, v] of data) body += k + '=' + v + '\r\n';
    }
    intent(action, 'POST', body, targetOf(pick('formTarget', form.target)));
  });

  const seen = new Set();
  const reportFrame = (el) => {
    const url = el.src;
    if (!url || url.length > MAX_ADDRESS) return;  // never matched: not kept
    if (seen.size >= MAX_SEEN) seen.clear();
    const key = url + '\n' + el.name;
    if (seen.has(key)) return;
    seen.add(key);
    post({ kind: 'frame', url, name: el.name || '' });
  };
  const isFrameElement = (n) => n.nodeType === 1 && (n.localName === 'iframe' || n.localName === 'frame');
  new MutationObserver((records) => {
    for (const r of records) {
      if (r.type === 'attributes') { if (isFrameElement(r.target)) reportFrame(r.target); continue; }
      for (const n of r.addedNodes) {
        if (isFrameElement(n)) reportFrame(n);
        else if (n.nodeType === 1 && n.querySelectorAll) n.querySelectorAll('iframe, frame').forEach(reportFrame);
      }
    }
  }).observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ['src'] });

  if (location.href.length <= MAX_ADDRESS) post({ kind: 'doc', url: location.href, top: isTop });
})();
)JS";

std::string StringProperty(JSCValue* object, const char* name) {
  auto value = support::GRef<JSCValue>::Adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return {};
  support::GChars text(jsc_value_to_string(value.get()));
  return text ? text.get() : "";
}

// A missing property reads as undefined, which converts to false, so a message without "top"
// counts as not top level although NavigationIntent defaults to true.
bool BoolProperty(JSCValue* object, const char* name) {
  auto value = support::GRef<JSCValue>::Adopt(jsc_value_object_get_property(object, name));
  return value && jsc_value_to_boolean(value.get());
}

void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(message)) return;
  const std::string kind = StringProperty(message, "kind");
  auto& reports = *static_cast<FrameReports*>(data);
  if (kind == "intent") {
    NavigationIntent intent;
    intent.url = StringProperty(message, "url");
    intent.method = StringProperty(message, "method");
    intent.body = StringProperty(message, "body");
    intent.top_level = BoolProperty(message, "top");
    intent.new_window = BoolProperty(message, "newWindow");
    intent.frame_name = StringProperty(message, "name");
    // The script posts an empty url for a GET form whose query it could not rebuild exactly. Such
    // a report could match no navigation, so it ends here, before the listener hears of it.
    if (intent.url.empty()) return;
    // The listener goes first because the next line moves the intent away. It therefore sees the
    // intent before AddIntent has stamped `when` or applied the size limits.
    if (reports.on_intent) reports.on_intent(intent);
    reports.AddIntent(std::move(intent));
  } else if (kind == "frame") {
    reports.AddFrame(StringProperty(message, "url"), StringProperty(message, "name"));
  } else if (kind == "doc") {
    reports.AddDocument(StringProperty(message, "url"), BoolProperty(message, "top"));
  }
}

// Reports older than these are no longer evidence of anything.
constexpr auto kIntentLifetime = std::chrono::seconds(10);
constexpr auto kFrameLifetime = std::chrono::minutes(10);
constexpr std::size_t kMaxIntents = 64;
// Applied to frames_ and frame_documents_ separately, so the two together may hold up to 1024
// entries.
constexpr std::size_t kMaxFrames = 512;

// Fills the limits into the script text so that the page side and FrameReports use the same
// numbers: with kMaxAddressBytes at 8 * 1024 the script gets MAX_ADDRESS = 8192.
std::string Script() {
  std::string script = kScript;
  auto put = [&](const std::string& name, std::size_t value) {
    // Replaces the first occurrence only, so a placeholder must stand exactly once in the script.
    // If it is absent, find returns npos and replace throws std::out_of_range.
    script.replace(script.find(name), name.size(), std::to_string(value));
  };
  put("@MAX_ADDRESS@", FrameReports::kMaxAddressBytes);
  put("@MAX_BODY@", FrameReports::kMaxBodyBytes);
  return script;
}

}  // namespace

support::SignalConnection InstallFrameScript(WebKitUserContentManager* manager,
                                             FrameReports& reports) {
  // Connected before the handler is registered, so that no message can arrive while nobody
  // listens.
  support::SignalConnection connection(
      manager, g_signal_connect(manager, "script-message-received::velmaroFrames",
                                G_CALLBACK(OnMessage), &reports));
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kHandlerName,
                                                                       kFrameScriptWorld);
  // The script goes into the world the handler was registered in; in another world it would find
  // no handler. The two null lists mean that no address is singled out or excluded.
  WebKitUserScript* script = webkit_user_script_new_for_world(
      Script().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kFrameScriptWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return connection;
}

// Counts string sizes, not capacities, so that a copied or moved entry gives the same number as
// when it was added; otherwise kept_bytes_ would drift. A url of 30 bytes, the method POST and a
// body of 100 bytes count as the struct plus 134.
std::size_t FrameReports::SizeOf(const NavigationIntent& intent) {
  return sizeof intent + intent.url.size() + intent.method.size() + intent.body.size() +
         intent.frame_name.size();
}
std::size_t FrameReports::SizeOf(const Frame& frame) {
  return sizeof frame + frame.url.size() + frame.name.size();
}

// Entries are appended with a steady clock's time, so the front of each queue is its oldest and
// testing the front is enough. The byte bound is shared by the three queues: intents give way
// first, then frames, then frame documents.
void FrameReports::Prune() {
  const auto now = std::chrono::steady_clock::now();
  // Oldest first, by age, by count, and while all of them together are
  // larger than the bound.
  auto too_many = [&](std::size_t size, std::size_t max) {
    // Both limits are strict: 64 intents stay, and a 65th drives out the oldest. If the total is
    // 10000 bytes over kMaxKeptBytes and the two oldest intents count 6000 each, both go and the
    // loop stops at 2000 under.
    return size > max || kept_bytes_ > kMaxKeptBytes;
  };
  while (!intents_.empty() && (too_many(intents_.size(), kMaxIntents) ||
                               now - intents_.front().when > kIntentLifetime)) {
    kept_bytes_ -= SizeOf(intents_.front());
    intents_.pop_front();
  }
  for (auto* list : {&frames_, &frame_documents_}) {
    while (!list->empty() &&
           (too_many(list->size(), kMaxFrames) || now - list->front().when > kFrameLifetime)) {
      kept_bytes_ -= SizeOf(list->front());
      list->pop_front();
    }
  }
}

void FrameReports::AddIntent(NavigationIntent intent) {
  // Tested here as well as in the script, whose url.length counts UTF-16 units where this counts
  // bytes.
  if (intent.url.size() > kMaxAddressBytes) return;
  if (intent.body.size() > kMaxBodyBytes) intent.body.clear();  // "unknown", as for an upload
  if (intent.frame_name.size() > kMaxAddressBytes) return;
  intent.when = std::chrono::steady_clock::now();
  // Measured after the body may have been cleared and before the move empties the strings, so this
  // is the number that Prune or TakeIntent will later subtract.
  kept_bytes_ += SizeOf(intent);
  intents_.push_back(std::move(intent));
  Prune();
}

void FrameReports::AddFrame(const std::string& url, const std::string& name) {
  if (url.empty() || url.size() > kMaxAddressBytes || name.size() > kMaxAddressBytes) return;
  frames_.push_back({url, name, std::chrono::steady_clock::now()});
  kept_bytes_ += SizeOf(frames_.back());
  Prune();
}

void FrameReports::AddDocument(const std::string& url, bool top_level) {
  // Top pages are dropped here, so frame_documents_ holds only documents in frames and
  // IsFrameDocument needs to compare nothing but the address.
  if (url.empty() || top_level || url.size() > kMaxAddressBytes) return;
  frame_documents_.push_back({url, {}, std::chrono::steady_clock::now()});
  kept_bytes_ += SizeOf(frame_documents_.back());
  Prune();
}

// Searches from the newest, so after two clicks on the same link the later one is taken first. The
// pruning at the start keeps an intent older than ten seconds from matching.
std::optional<NavigationIntent> FrameReports::TakeIntent(const std::string& url,
                                                         const std::string& method) {
  Prune();
  for (auto it = intents_.rbegin(); it != intents_.rend(); ++it) {
    if (it->url != url || (!method.empty() && it->method != method)) continue;
    NavigationIntent found = *it;
    kept_bytes_ -= SizeOf(found);
    // A reverse iterator's base() lies one element past the one it refers to, hence the extra
    // step. With three intents and a match on the last, it.base() is end() and
    // std::next(it).base() is the third.
    intents_.erase(std::next(it).base());
    return found;
  }
  return std::nullopt;
}

// The newest report of an address wins. A frame without a name gives an empty string, which
// differs from nullopt: that means no such frame is on record.
std::optional<std::string> FrameReports::FrameFor(const std::string& url) const {
  auto it =
      std::find_if(frames_.rbegin(), frames_.rend(), [&](const Frame& f) { return f.url == url; });
  if (it == frames_.rend()) return std::nullopt;
  return it->name;
}

bool FrameReports::IsFrameDocument(const std::string& url) const {
  return std::any_of(frame_documents_.begin(), frame_documents_.end(),
                     [&](const Frame& f) { return f.url == url; });
}

}  // namespace browser
