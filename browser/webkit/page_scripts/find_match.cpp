#include "browser/page_scripts/find_match.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "support/gobject_ref.h"

namespace browser {

// Text nodes are walked in document order up to the selection's start; a
// node counts when its element is rendered and visible (checkVisibility),
// and a change of block starts a new line, so that no match is made across
// two blocks the page shows apart. White space collapses as the page draws it.
const char* const kMatchPlaceScript =
    "var s = getSelection(); if (!s.rangeCount || !document.body || !text) return 0;"
    "var q = s.getRangeAt(0), before = document.createRange();"
    "before.setStart(document.body, 0); before.setEnd(q.startContainer, q.startOffset);"
    "var blocks = new Map();"
    "function block(e) {"
    "  var start = e;"
    "  if (blocks.has(start)) return blocks.get(start);"
    "  while (e.parentElement && getComputedStyle(e).display.indexOf('inline') === 0) e = "
    "e.parentElement;"
    "  blocks.set(start, e); return e;"
    "}"
    "function shown(e) {"
    "  if (!e) return false;"
    "  if (e.checkVisibility) return e.checkVisibility({visibilityProperty: true});"
    "  return e.getClientRects().length > 0 && getComputedStyle(e).visibility === 'visible';"
    "}"
    "var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), h = '', last = "
    "null, n;"
    "while ((n = walk.nextNode())) {"
    "  if (!before.intersectsNode(n)) break;"
    "  var e = n.parentElement; if (!shown(e)) continue;"
    "  var b = block(e); if (last && b !== last) h += '\\n'; last = b;"
    "  h += n === q.startContainer ? n.data.slice(0, q.startOffset) : n.data;"
    "  if (n === q.startContainer) break;"
    "}"
    "var fold = function (t) { return t.replace(/[ \\t\\r\\f]+/g, ' ').toLowerCase(); };"
    "h = fold(h); var w = fold(text), c = 0, i = 0;"
    "while ((i = h.indexOf(w, i)) !== -1) { c++; i += w.length; }"
    "return c + 1;";

namespace {

constexpr const char* kSelectedMatchStyle =
    "::selection { background-color: #ff9632 !important; color: #000000 !important; }";

using StyleSheet = support::Owned<WebKitUserStyleSheet, webkit_user_style_sheet_unref>;

// Kept with the content manager it marks, so it goes with that manager's
// engine.
constexpr const char* kMarkKey = "velmaro-selected-match-mark";

struct Mark {
  int boxes = 0;
  std::shared_ptr<StyleSheet> sheet;
};

}  // namespace

void MarkSelectedMatch(WebKitUserContentManager* content) {
  Mark* mark = support::KeptWith<Mark>(content, kMarkKey);
  if (!mark) mark = &support::KeepWith(content, kMarkKey, Mark{});
  if (mark->boxes++ > 0) return;
  mark->sheet = std::make_shared<StyleSheet>(
      webkit_user_style_sheet_new(kSelectedMatchStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
  webkit_user_content_manager_add_style_sheet(content, mark->sheet->get());
}

void UnmarkSelectedMatch(WebKitUserContentManager* content) {
  Mark* mark = support::KeptWith<Mark>(content, kMarkKey);
  if (!mark || mark->boxes == 0 || --mark->boxes > 0) return;
  webkit_user_content_manager_remove_style_sheet(content, mark->sheet->get());
  mark->sheet.reset();
}

}  // namespace browser
