// A web page's own dialog (alert, confirm, prompt, leave-the-page): the
// engine decides whether it is shown at all, the program shows it and
// brings back the user's answer (prompts.h).
#pragma once

#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace browser {

struct PageDialog {
  enum class Kind { kAlert, kConfirm, kPrompt, kLeave };
  Kind kind = Kind::kAlert;
  std::string text = {};          // what the user reads
  std::string default_text = {};  // kPrompt: the entry's text to begin with
  // Offers "阻止此网页显示更多对话框" (from a page's second dialog on).
  bool offers_block = false;
};

struct PageDialogAnswer {
  // False when the dialog went without the user's answer (its window
  // closed): the page then gets what it gets for a dialog nobody sees.
  bool by_user = true;
  bool accepted = false;  // 确定 or 离开; false: 取消, 留下, Esc, closed
  std::string text = {};  // kPrompt, when accepted: what the entry holds
  bool block = false;     // "阻止此网页显示更多对话框" was ticked
};

class PageDialogs {
 public:
  virtual ~PageDialogs() = default;
  // Shows `dialog` for the page in `pane`; `answer` runs once with the
  // user's answer. Returns a call that takes the dialog back unanswered:
  // `answer` then never runs.
  virtual std::function<void()> Show(GtkWidget* pane, const PageDialog& dialog,
                                     std::function<void(const PageDialogAnswer&)> answer) = 0;
};

}  // namespace browser
