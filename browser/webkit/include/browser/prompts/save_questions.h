// Where to save a download: the engine asks, the program answers (prompts.h).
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

class SaveQuestions {
 public:
  virtual ~SaveQuestions() = default;
  virtual void Ask(const SaveQuestion& question, SaveAnswer answer) = 0;
};

}  // namespace browser
