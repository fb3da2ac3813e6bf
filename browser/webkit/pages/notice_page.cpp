#include "browser/pages/notice_page.h"

#include <glib.h>

#include "support/gobject_ref.h"

namespace browser {
namespace {

// Quotes are escaped as well as angle brackets and ampersands, so the result fits inside the
// quoted id and href below. The browser turns the escapes back, so an address with an ampersand
// still leads to the same place.
std::string Escaped(const std::string& text) {
  support::GChars escaped(g_markup_escape_text(text.c_str(), -1));
  return escaped.get();
}

}  // namespace

std::string NoticePageHtml(const NoticePage& page) {
  std::string html =
      "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<title>" +
      Escaped(page.title) +
      "</title><style>"
      "body{font-family:sans-serif;color:#333;margin:3em;text-align:center}"
      "p{overflow-wrap:anywhere}.detail{font-size:small;color:#777}"
      "a{display:inline-block;margin-top:1em;padding:.4em 1.2em;border:1px solid #888;"
      "border-radius:4px;color:#036;text-decoration:none}"
      // A narrow pane (the side panel) gets the compact form: the heading on
      // one line and the whole notice without a scrollbar.
      "@media (max-width:320px){body{margin:.8em .4em}h2{font-size:1.05em;margin:0 0 .6em}"
      "p{font-size:.8em;margin:.45em 0}.detail{font-size:.7em}a{margin-top:.4em;padding:.3em .9em}}"
      "</style></head><body><h2>" +
      Escaped(page.heading) + "</h2>";
  for (const std::string& line : page.lines) html += "<p>" + Escaped(line) + "</p>";
  if (!page.detail.empty()) html += "<p class=\"detail\">" + Escaped(page.detail) + "</p>";
  html += "<a id=\"" + Escaped(page.link_id) + "\" href=\"" + Escaped(page.link_href) + "\">" +
          Escaped(page.link_text) + "</a></body></html>";
  return html;
}

}  // namespace browser
