// The program's script on the portal's log-in page. It runs in the top
// frame of that page only (never in a frame, never on another page or
// origin), in a script world of its own that the page's scripts cannot see,
// and:
//  - reports a submit of the log-in form with a user name and a password
//    ("submit"), and a user name typed or chosen in it ("user");
//  - fills the form when the program asks (FillLoginForm), into fields
//    the page shows only, and never submits it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "browser/passwords/login_page.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;

namespace browser {

inline constexpr const char* kLoginScriptWorld = "velmaro-logins";

struct LoginReport {
  enum class Kind { kSubmit, kUser } kind = Kind::kSubmit;
  std::string page;      // the document's address
  std::string user;      // trimmed
  std::string password;  // kSubmit only
};

// Installs the script for `page` into `manager` once; every report goes to
// `listener` (the message names no view: the listener asks its own views).
void InstallLoginScript(WebKitUserContentManager* manager, const LoginPage& page,
                        std::function<void(const LoginReport&)> listener);

// Puts `user` and `password` into the log-in form of `view`'s top page,
// and offers `users` (every saved name) for choosing in its user field.
// `filled` says whether the page took them: false when the view no longer
// shows `page` (checked here and again in the page), when the form is not
// there or its fields are hidden.
void FillLoginForm(WebKitWebView* view, const LoginPage& page, const std::string& user,
                   const std::string& password, const std::vector<std::string>& users,
                   GCancellable* cancellable, std::function<void(bool filled)> filled);

}  // namespace browser
