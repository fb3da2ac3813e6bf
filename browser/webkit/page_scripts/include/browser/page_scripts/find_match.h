// What the find box needs of the page besides the engine's own search: the
// place of the match the engine selected, and a mark for that match that
// stands out from the other matches the engine highlights.
#pragma once

typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace browser {

// The body of a page function of one argument `text`: the 1-based place, in
// reading order, of the match that begins where the page's selection does,
// counting only text the page shows (not hidden elements, scripts or
// styles, as the engine's search does not); 0 when there is no selection.
extern const char* const kMatchPlaceScript;

// The engine highlights every match but the one it selects, and draws a
// selection of a page without the keyboard faintly: while a find box is
// open, the selection is drawn in a colour of its own. Counted per content
// manager (the panes share one): the mark goes when the last box closes.
void MarkSelectedMatch(WebKitUserContentManager* content);
void UnmarkSelectedMatch(WebKitUserContentManager* content);

}  // namespace browser
