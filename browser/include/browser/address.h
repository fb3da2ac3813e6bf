// Which addresses a pane can be asked to open. The same rule for every
// engine, so that the scripted engine refuses exactly what WebKit does.
#pragma once

#include <string_view>

namespace browser {

// Whether `address` starts with `scheme`, given in lower case with its colon
// ("file:"), and with the "//" of a host where one must follow ("https://"),
// whatever the case the address is written in. ASCII only: a scheme is never
// localised.
inline bool HasScheme(std::string_view address, std::string_view scheme) {
  if (address.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = address[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

// A web address: http or https, with the "//" of a host. What a pop-up may
// open in the main pane or hand to the user's browser.
inline bool IsWebAddress(std::string_view address) {
  return HasScheme(address, "http://") || HasScheme(address, "https://");
}

// An absolute address: a scheme (a letter, then letters, digits, '+', '-'
// or '.') and a colon; where an authority ("//") follows, a host without
// blanks or control characters (empty only for file:) and a port of at
// most five digits up to 65535. Everything else (the path, the query and
// any %-escapes, whatever encoding they stand for) is the server's business.
inline bool IsOpenableAddress(std::string_view address) {
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const std::size_t colon = address.find(':');
  if (address.empty() || !alpha(address[0]) || colon == std::string_view::npos) return false;
  for (char c : address.substr(1, colon - 1))
    if (!alpha(c) && !digit(c) && c != '+' && c != '-' && c != '.') return false;
  std::string_view rest = address.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return true;

  std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  std::string_view host = authority, port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return false;
    port = after.empty() ? after : after.substr(1);
  } else if (const std::size_t sep = authority.find(':'); sep != std::string_view::npos) {
    host = authority.substr(0, sep);
    port = authority.substr(sep + 1);
  }
  if (host.empty() && !HasScheme(address, "file:")) return false;
  for (char c : host)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  if (port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (!digit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

}  // namespace browser
