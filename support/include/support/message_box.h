// The program's message box: one line or a few of text and one OK, over a
// window of the program or, when it has none shown, in the middle of the
// screen. The platform's box and the engine's notices are built here, so
// that both follow the same rules (long words break, the answer is
// Chinese); each look keeps its own widgets.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace support {

enum class MessageBoxLook {
  // The program's own box: a plain dialog, fixed in size and off the
  // taskbar, with the error sign when `error_sign` is set.
  kProgram,
  // A notice from the web engine: the toolkit's error message dialog, gone
  // with its owner, its text selectable to copy (a path or an address).
  kNotice,
  // A web page's own dialog: the program's box, not modal (the main window
  // stays usable while the page waits), with the page's buttons and, when
  // asked, an entry and a check button below the text.
  kPage,
};

struct MessageBox {
  MessageBoxLook look = MessageBoxLook::kProgram;
  GtkWindow* owner = nullptr;                       // it stands on its own while this is not shown
  std::optional<std::string> title = std::nullopt;  // none: the toolkit's default
  std::string text = {};
  bool error_sign = false;  // kProgram only
  // The buttons, left to right, with the response each gives; the first is
  // the default and Esc's. None: one 确定.
  std::vector<std::pair<std::string, int>> buttons = {};
  // kPage only: an entry holding this text to begin with, and a check
  // button with this label (none: not there).
  std::optional<std::string> entry = std::nullopt;
  std::optional<std::string> check = std::nullopt;
};

// Builds the box, not yet shown. The caller shows it in one of the two
// forms below.
GtkWidget* BuildMessageBox(const MessageBox& box);

// The entry and the check button of a kPage box, or null when it has none.
GtkWidget* MessageBoxEntry(GtkWidget* box);
GtkWidget* MessageBoxCheck(GtkWidget* box);

// Blocking: shows `box` and runs a main loop of its own until the user
// answers, then destroys it.
void RunMessageBox(GtkWidget* box);

// Non-blocking: shows `box` and returns; the answer destroys it, and
// `closed` (if any) runs once it is gone, however it went.
void ShowMessageBox(GtkWidget* box, std::function<void()> closed);

}  // namespace support
