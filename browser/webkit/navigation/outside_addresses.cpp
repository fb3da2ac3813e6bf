/*
 * Sorts an address by its scheme into shown, handed to the desktop or refused, and words the line
 * a pane shows for the last two. Both steps read the scheme through one lower-casing helper, so
 * "MAILTO:" and "mailto:" are treated alike. Nothing is launched here: the caller passes in what
 * happened.
 */
#include "browser/navigation/outside_addresses.h"

#include <glib.h>

#include "support/gobject_ref.h"

namespace browser {
namespace {

std::string SchemeOf(const std::string& uri) {
  support::GChars scheme(g_uri_parse_scheme(uri.c_str()));
  if (!scheme) return {};
  support::GChars lower(g_ascii_strdown(scheme.get(), -1));
  return lower.get();
}

// A page's address can be long: the line shows its start.
std::string Shortened(const std::string& uri) {
  constexpr glong kLongest = 80;
  // Text that is not UTF-8 is cut by bytes, since the character functions below need valid input.
  if (!g_utf8_validate(uri.c_str(), -1, nullptr)) return uri.substr(0, kLongest);
  // Counted in characters, so the cut never splits one: 81 characters become the first 80 and an
  // ellipsis.
  if (g_utf8_strlen(uri.c_str(), -1) <= kLongest) return uri;
  const char* end = g_utf8_offset_to_pointer(uri.c_str(), kLongest);
  return std::string(uri.c_str(), end) + "…";
}

}  // namespace

OutsideKind KindOfAddress(const std::string& uri) {
  const std::string scheme = SchemeOf(uri);
  // An address without a readable scheme counts as shown.
  if (scheme.empty() || scheme == "http" || scheme == "https" || scheme == "about" ||
      scheme == "data" || scheme == "blob" || scheme == "file")
    return OutsideKind::kShown;
  if (scheme == "mailto" || scheme == "tel") return OutsideKind::kDesktop;
  return OutsideKind::kRefused;
}

std::string OutsideAddressLine(const std::string& uri, bool clicked, bool launched,
                               const std::string& error) {
  const std::string scheme = SchemeOf(uri);
  const std::string shown = Shortened(uri);
  if (KindOfAddress(uri) == OutsideKind::kDesktop) {
    const bool mail = scheme == "mailto";
    if (launched) return mail ? "已交给系统的邮件程序：" + shown : "已交给系统的拨号程序：" + shown;
    if (!clicked) return "已阻止网页自行打开：" + shown;
    // Reached only when the user clicked and no program took the address.
    return std::string(mail ? "系统中没有可以写邮件的程序，无法打开："
                            : "系统中没有可以拨号的程序，无法打开：") +
           shown + (error.empty() ? "" : "（" + error + "）");
  }
  return "本程序不能打开“" + scheme + ":”开头的地址：" + shown;
}

}  // namespace browser
