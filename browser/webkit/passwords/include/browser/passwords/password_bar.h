// The bar at the foot of a pane that asks about a password (是否记住此账号的
// 密码？ 记住 / 不记住 / 此账号不再询问) or tells what was done with one
// (已填入保存的密码 with 忘记此密码). Not a box: the page stays usable, and
// the bar waits until it is answered or the pane goes to another page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/gobject_ref.h"

typedef struct _GtkWidget GtkWidget;

namespace browser {

class PasswordBar {
 public:
  struct Choice {
    std::string label;
    std::function<void()> act;  // the bar is put away first
  };

  PasswordBar();
  ~PasswordBar();
  PasswordBar(const PasswordBar&) = delete;
  PasswordBar& operator=(const PasswordBar&) = delete;

  // The bar, to be laid over the page (an overlay child of the pane).
  GtkWidget* widget() const { return box_.get(); }
  // Shows `text` with a button for each choice, in place of what it showed;
  // with `seconds` it goes by itself after that long.
  void Show(const std::string& text, std::vector<Choice> choices, unsigned seconds = 0);
  void Hide();

 private:
  void Choose(std::size_t index);

  support::GRef<GtkWidget> box_;
  GtkWidget* label_ = nullptr;    // owned by box_
  GtkWidget* buttons_ = nullptr;  // owned by box_
  std::vector<Choice> choices_;
  unsigned timer_ = 0;
};

}  // namespace browser
