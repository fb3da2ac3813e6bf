// Downloads: a response the pane cannot show, or one the server sends as an
// attachment, is saved to a file the user picks (see download.h).
#pragma once

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// Downloads that `view`'s pages ask for with a plain GET are dropped (another
// pane fetches the same address and saves it).
void MarkPlainDownloadsDropped(WebKitWebView* view, bool dropped);

// Handles every download the context starts: asks where to save it (the
// suggested name, in the Downloads folder; one question at a time), shows
// its progress, writes it to a temporary file of its own beside the target
// and moves it into place only once it arrived whole; a failure is shown
// and the partial file removed.
void ConnectDownloads(WebKitWebContext* context);

}  // namespace browser
