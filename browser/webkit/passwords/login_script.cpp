#include "browser/passwords/login_script.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "support/gobject_ref.h"

namespace browser {
namespace {

constexpr const char* kHandlerName = "velmaroLogins";

// Runs at the end of every top document, in our own world; it does
// nothing on any page but the log-in page of the portal's exact origin.
constexpr const char* kScript = R"JS(
(() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.velmaroLogins;
  const page = new URL(@PAGE@);
  if (!handler || window !== window.top || location.origin !== page.origin ||
      location.pathname !== page.pathname) return;
  const post = (message) => { try { handler.postMessage(message); } catch (e) {} };

  // A field the user can see and type into; the page's hidden fields
  // (type=hidden, display:none, invisible, no size, off-screen) are none.
  const shown = (el) => {
    if (el.disabled || el.readOnly || el.getClientRects().length === 0) return false;
    const style = getComputedStyle(el);
    if (style.visibility !== 'visible' || parseFloat(style.opacity) < 0.1) return false;
    const r = el.getBoundingClientRect();
    return r.width >= 4 && r.height >= 4 && r.right > 0 && r.bottom > 0;
  };
  const isTextField = (el) => ['text', 'email', 'tel'].includes(el.type);
  // The log-in fields of `form`: its one shown password field and the
  // shown text field before it.
  const fieldsOf = (form) => {
    if (!form || form.localName !== 'form') return null;
    const inputs = Array.from(form.elements).filter((e) => e.localName === 'input');
    const passwords = inputs.filter((e) => e.type === 'password');
    if (passwords.length !== 1 || !shown(passwords[0])) return null;
    const before = inputs.slice(0, inputs.indexOf(passwords[0])).filter(isTextField);
    const user = before[before.length - 1];
    return user && shown(user) ? { form, user, password: passwords[0] } : null;
  };
  const loginFields = () => {
    for (const form of document.forms) { const f = fieldsOf(form); if (f) return f; }
    return null;
  };

  window.addEventListener('submit', (e) => {
    if (e.defaultPrevented) return;
    const f = fieldsOf(e.target);
    if (!f) return;
    const user = f.user.value.trim(), password = f.password.value;
    if (user && password) post({ kind: 'submit', page: location.href, user, password });
  });

  // The password field holds what we put there until the user types in it.
  let ours = false, offered = [];
  const watched = new WeakSet();
  const watch = (f) => {
    if (watched.has(f.user)) return;
    watched.add(f.user);
    // What the user types or picks, not what we put there.
    const tell = (e) => {
      if (!e.isTrusted) return;
      const user = f.user.value.trim();
      if (offered.includes(user)) post({ kind: 'user', page: location.href, user });
    };
    f.user.addEventListener('input', tell);
    f.user.addEventListener('change', tell);
    f.password.addEventListener('input', (e) => { if (e.isTrusted) ours = false; });
  };
  const type = (field, value) => {
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    field.dispatchEvent(new Event('change', { bubbles: true }));
  };

  globalThis.velmaroLogin = {
    fill(user, password, users) {
      if (location.origin !== page.origin || location.pathname !== page.pathname) return false;
      const f = loginFields();
      if (!f) return false;
      watch(f);
      if (users.length > 1 && offered.length === 0) {
        offered = users.slice();
        const list = document.createElement('datalist');
        list.id = 'velmaro-saved-users';
        for (const name of users) { const o = document.createElement('option'); o.value = name; list.appendChild(o); }
        f.form.appendChild(list);
        f.user.setAttribute('list', list.id);
      } else if (offered.length === 0) {
        offered = users.slice();
      }
      const current = f.user.value.trim();
      if (current && current !== user) {
        // A name the user typed: its password only, and only over ours.
        return false;
      }
      if (f.password.value && !ours) return false;
      if (!current) type(f.user, user);
      type(f.password, password);
      ours = true;
      return true;
    },
  };
})();
)JS";

std::string StringProperty(JSCValue* object, const char* name) {
  auto value = support::GRef<JSCValue>::Adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return {};
  support::GChars text(jsc_value_to_string(value.get()));
  return text ? text.get() : "";
}

// A JavaScript string literal of `text`.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      g_snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

struct Listener {
  LoginPage page;
  std::function<void(const LoginReport&)> report;
};

void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* listener = static_cast<Listener*>(data);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(message)) return;
  LoginReport report;
  const std::string kind = StringProperty(message, "kind");
  if (kind == "submit")
    report.kind = LoginReport::Kind::kSubmit;
  else if (kind == "user")
    report.kind = LoginReport::Kind::kUser;
  else
    return;
  report.page = StringProperty(message, "page");
  report.user = StringProperty(message, "user");
  if (report.kind == LoginReport::Kind::kSubmit)
    report.password = StringProperty(message, "password");
  // Only the log-in page's reports count, whatever sent them.
  if (!listener->page.Is(report.page) || report.user.empty()) return;
  if (report.kind == LoginReport::Kind::kSubmit && report.password.empty()) return;
  listener->report(report);
}

}  // namespace

void InstallLoginScript(WebKitUserContentManager* manager, const LoginPage& page,
                        std::function<void(const LoginReport&)> listener) {
  // Kept for the life of the manager, which is the program's.
  auto* kept = new Listener{page, std::move(listener)};
  g_signal_connect_data(
      manager, "script-message-received::velmaroLogins", G_CALLBACK(OnMessage), kept,
      +[](gpointer data, GClosure*) { delete static_cast<Listener*>(data); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kHandlerName,
                                                                       kLoginScriptWorld);
  std::string script = kScript;
  const std::string mark = "@PAGE@";
  script.replace(script.find(mark), mark.size(), Literal(page.address()));
  WebKitUserScript* user_script = webkit_user_script_new_for_world(
      script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kLoginScriptWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, user_script);
  webkit_user_script_unref(user_script);
}

void FillLoginForm(WebKitWebView* view, const LoginPage& page, const std::string& user,
                   const std::string& password, const std::vector<std::string>& users,
                   GCancellable* cancellable, std::function<void(bool filled)> filled) {
  // The program's side of the check: the view's top page is the log-in page
  // of the portal's exact origin at this moment; the page's side checks its
  // own document again when the call arrives.
  const gchar* shown = webkit_web_view_get_uri(view);
  if (!shown || !page.Is(shown)) {
    filled(false);
    return;
  }
  // The engine takes strings, not lists: the names go one a line.
  std::string names;
  for (const std::string& name : users) names += (names.empty() ? "" : "\n") + name;
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "user", "s", user.c_str());
  g_variant_dict_insert(&arguments, "password", "s", password.c_str());
  g_variant_dict_insert(&arguments, "users", "s", names.c_str());
  auto* answer = new std::function<void(bool)>(std::move(filled));
  // Into the main frame, in our world only.
  webkit_web_view_call_async_javascript_function(
      view,
      "return typeof velmaroLogin === 'object' &&"
      "  velmaroLogin.fill(user, password, users.split('\\n')) === true;",
      -1, g_variant_dict_end(&arguments), kLoginScriptWorld, nullptr, cancellable,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool)>> answer(
            static_cast<std::function<void(bool)>*>(data));
        support::GErrorPtr error;
        auto value =
            support::GRef<JSCValue>::Adopt(webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, error.out()));
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        if (error) g_message("保存的密码没有填入：%s", error.message());
        (*answer)(value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get()));
      },
      answer);
}

}  // namespace browser
