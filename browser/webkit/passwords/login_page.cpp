#include "browser/passwords/login_page.h"

#include <glib.h>

#include "support/gobject_ref.h"

namespace browser {
namespace {

struct Parts {
  std::string origin, path;
};

void FreeUri(GUri* uri) { g_uri_unref(uri); }

Parts Split(const std::string& address) {
  support::Owned<GUri, FreeUri> uri(g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return {};
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  if (!scheme || !host || !*host) return {};
  const std::string lower_scheme = support::GChars(g_ascii_strdown(scheme, -1)).get();
  int port = g_uri_get_port(uri.get());
  if (lower_scheme == "http") {
    if (port < 0) port = 80;
  } else if (lower_scheme == "https") {
    if (port < 0) port = 443;
  } else {
    return {};
  }
  // Host names compare without regard to case; user info (a name and
  // password in the address) makes it no page of ours.
  if (g_uri_get_userinfo(uri.get())) return {};
  const std::string lower_host = support::GChars(g_ascii_strdown(host, -1)).get();
  const std::string shown_host =
      lower_host.find(':') != std::string::npos ? "[" + lower_host + "]" : lower_host;
  const char* path = g_uri_get_path(uri.get());
  return {lower_scheme + "://" + shown_host + ":" + std::to_string(port),
          path && *path ? path : "/"};
}

}  // namespace

std::string OriginOf(const std::string& address) { return Split(address).origin; }

LoginPage::LoginPage(std::string address) : address_(std::move(address)) {
  Parts parts = Split(address_);
  origin_ = std::move(parts.origin);
  path_ = std::move(parts.path);
}

bool LoginPage::Is(const std::string& address) const {
  if (origin_.empty()) return false;
  const Parts parts = Split(address);
  return parts.origin == origin_ && parts.path == path_;
}

bool LoginPage::SameOrigin(const std::string& address) const {
  return !origin_.empty() && OriginOf(address) == origin_;
}

}  // namespace browser
