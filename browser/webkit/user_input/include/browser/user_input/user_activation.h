// The user's own input into each view: a button press or a key. Page
// requests that put something in front of the user (a print dialog, the
// user's web browser for a pop-up, the mail or phone program for a link)
// are granted only shortly after such input, as browsers grant them only to
// a page action that follows a user's click or key.
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// How long after the input a page's request still counts as following it.
inline constexpr long long kUserActivationMs = 5000;

// What a grant is taken for: a print dialog, or an address handed to a
// program of the desktop's (the user's browser, mail or phone program).
// kCount counts the others and stays last.
enum class Activated { kPrint, kHandOff, kCount };

// Starts recording `view`'s presses and keys.
void WatchUserInput(WebKitWebView* view);

// Records input into `view` now (the watched events do this themselves).
void NoteUserInput(WebKitWebView* view);

// Whether the user's last input into `view` is recent enough for `what`.
bool HasUserActivation(WebKitWebView* view);

// Takes the recent input's one grant of `what`: true at most once per
// input (a click that prints twenty times gets one print dialog).
bool ConsumeUserActivation(WebKitWebView* view, Activated what);

// Takes `view`'s one save question: true once after each input of the user
// into it, however long ago, and once before the first. A page that starts
// downloads by itself (a timer sending it to an attachment every half
// second) so asks at most once; after the user's answer, whatever it was,
// it asks again only after the user has acted on the page again.
bool TakeSaveQuestion(WebKitWebView* view);
// A navigation the program makes for the user (a tile, Home) is the user
// acting on the page: the page it opens may ask once again.
void AllowSaveQuestion(WebKitWebView* view);

}  // namespace browser
