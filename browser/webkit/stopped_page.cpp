#include "browser/stopped_page.h"

#include <glib.h>

#include "support/gobject_ref.h"

namespace browser {

std::string StoppedPageHtml(const std::string& address) {
  support::GChars href(g_markup_escape_text(address.c_str(), -1));
  return std::string(
             "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
             "<title>网页已停止</title><style>"
             "body{font-family:sans-serif;color:#333;margin:3em;text-align:center}"
             "a{display:inline-block;margin-top:1em;padding:.4em 1.2em;border:1px solid #888;"
             "border-radius:4px;color:#036;text-decoration:none}"
             "</style></head><body><h2>此网页已停止运行</h2>"
             "<p>显示网页的程序意外结束。</p><a id=\"reload\" href=\"") +
         href.get() + "\">重新加载此网页</a></body></html>";
}

}  // namespace browser
