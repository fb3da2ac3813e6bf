// The few questions and notices the engine puts to the user: where to save a
// download, a message box for a failure, and handing an address to the
// user's own web browser. Each can be replaced, so that tests answer the
// question or read the notice instead of a person.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "support/gobject_ref.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

namespace browser {

struct SaveQuestion {
  GtkWindow* parent = nullptr;  // the window of the pane that started the download
  std::string suggested_name;   // from the response, as the server sent it
  std::string folder;           // the user's Downloads folder
  // The view of the page that asked, to place the dialog over; held, since
  // the question may wait its turn while the pane replaces its view.
  support::GRef<GtkWidget> pane;
};

// Answers with the chosen path, or nothing when the user cancels. May answer
// later (from the main loop); must answer exactly once.
using SaveAnswer = std::function<void(std::optional<std::string> path)>;
using DestinationChooser = std::function<void(const SaveQuestion&, SaveAnswer)>;
// Shows `text` to the user.
using NoticeSink = std::function<void(GtkWindow* parent, const std::string& text)>;
// Hands `uri` to the user's default web browser; false and `error` on failure.
using ExternalOpener = std::function<bool(const std::string& uri, std::string* error)>;

// An empty function puts the real one back (a modal save dialog, a modal
// message box, the desktop's default handler).
void SetDestinationChooser(DestinationChooser chooser);
void SetNoticeSink(NoticeSink sink);
void SetExternalOpener(ExternalOpener opener);

void ChooseDestination(const SaveQuestion& question, SaveAnswer answer);
void ShowNotice(GtkWindow* parent, const std::string& text);
// The same; `closed` runs once the user has closed it (at once for a
// replaced sink, which closes nothing).
void ShowNotice(GtkWindow* parent, const std::string& text, std::function<void()> closed);
// Opens `uri` in the user's own web browser. Returns a short line for the
// status line saying which browser took it, or nothing when none did. A
// failure (none set, none starts, or the browser ends with a failure at
// once) is shown with ShowNotice, with the address to copy, unless the box
// of an earlier failure is still open (then it is dropped: pages that open
// pop-ups by the dozen would stack one box each).
std::string OpenInUserBrowser(GtkWindow* parent, const std::string& uri);
// Places a dialog asked for by a pane's page over that pane: centred on its
// window, its top no higher than the pane's, so that it never covers the
// frame above the panes (the tiles). Call before the dialog is shown.
void PlaceOverPane(GtkWindow* dialog, GtkWidget* pane);
// The window `widget` is shown in, or null while it is in none.
GtkWindow* WindowOf(GtkWidget* widget);

// The system's or the engine's own (English) words, on a line after ours:
// "\n（详细信息：…）", or nothing when there are none.
std::string DetailLine(const std::string& words);
// Hands `uri` (a mailto: or tel: address, ...) to the desktop's program for
// its scheme without waiting on it (the launch's report to the session bus
// must not hold up the window); `done` says whether one took it, with the
// system's reason when none did.
void LaunchWithDesktopHandler(const std::string& uri,
                              std::function<void(bool launched, const std::string& error)> done);
// Opens a file or folder `uri` with the desktop's default application; a
// failure is shown with ShowNotice, `what` (Chinese) first.
void OpenWithDefaultApplication(GtkWindow* parent, const std::string& uri, const std::string& what);

}  // namespace browser
