// A notice the user has to read (a failure): the engine tells, the program
// shows it (prompts.h).
#pragma once

#include <functional>
#include <string>

typedef struct _GtkWindow GtkWindow;

namespace browser {

class Notices {
 public:
  virtual ~Notices() = default;
  // Shows `text` over `parent` (null: on its own); `closed`, if any, runs
  // once the user has closed it (at once where nothing stays open).
  virtual void Show(GtkWindow* parent, const std::string& text, std::function<void()> closed) = 0;
};

}  // namespace browser
