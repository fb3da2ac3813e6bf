// Whether to stop a page that does not answer while it holds what the user
// typed: the engine asks, the program shows the question (prompts.h).
#pragma once

#include <functional>

typedef struct _GtkWindow GtkWindow;

namespace browser {

class StallQuestions {
 public:
  virtual ~StallQuestions() = default;
  // Asks over `parent`; `answer(true)` when the user chose to stop the
  // page, `answer(false)` to wait. Returns a call that takes the question
  // back unanswered (the page answers again): `answer` then never runs.
  virtual std::function<void()> Ask(GtkWindow* parent, std::function<void(bool stop)> answer) = 0;
};

}  // namespace browser
