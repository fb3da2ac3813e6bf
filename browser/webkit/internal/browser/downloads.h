// Downloads: a response the pane cannot show, or one the server sends as an
// attachment, is saved to a file the user picks.
#pragma once

#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// Downloads that `view`'s pages ask for with a plain GET are dropped (another
// pane fetches the same address and saves it).
void MarkPlainDownloadsDropped(WebKitWebView* view, bool dropped);

// Handles every download the context starts: asks where to save it (the
// suggested name, in the Downloads folder), shows its progress, writes it
// under a temporary name beside the target and renames it only once
// complete; a failure is shown and the partial file removed.
void ConnectDownloads(WebKitWebContext* context);

// The user's Downloads folder (created if missing).
std::string DownloadsFolder();

// The name a download is proposed under: the server's name with anything
// that would leave the folder taken out.
std::string SafeFileName(const std::string& suggested);

// The temporary file a download is written to until it is complete.
std::string PartialFileFor(const std::string& destination);

}  // namespace browser
