// The small find box a pane shows over its page (Ctrl+F): a text field,
// previous and next, the match count ("第 3 项，共 7 项"); Esc closes it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/gobject_ref.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitFindController WebKitFindController;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace browser {

class FindBar {
 public:
  // `announce` tells a screen reader each new count (may be empty).
  explicit FindBar(std::function<void(const std::string&)> announce = {});
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // The box, to be laid over the page (an overlay child of the pane).
  GtkWidget* widget() const { return box_.get(); }
  // The page it searches: the pane's current view (null: none).
  void SetView(WebKitWebView* view);

  // Shows the box with its text selected and the keyboard in it.
  void Open();
  void Close();
  bool open() const;
  // Next or previous match; opens the box when there is nothing to find yet.
  void Step(bool forward);

  // The pane is `pane_width` wide: the box takes rows enough to stay inside.
  void FitWidth(int pane_width);
  bool narrow() const { return narrow_; }

 private:
  // What the count label says now.
  std::string CountText() const;
  static constexpr int kMarginEnd = 16;  // from the pane's right edge, in one row
  static constexpr int kChrome = 16;     // the box's padding and border
  static constexpr int kFieldChars = 16;
  void Arrange(bool narrow);
  int OneRowWidth() const;
  void Search();
  void ShowCount();
  void AskPosition();
  WebKitFindController* Controller() const;
  // While the box is open, the selected match is marked in its page.
  void MarkView(bool marked);

  static void OnFound(WebKitFindController*, guint count, gpointer self);
  static void OnNotFound(WebKitFindController*, gpointer self);
  static void OnCounted(WebKitFindController*, guint count, gpointer self);

  std::function<void(const std::string&)> announce_;
  support::GRef<GtkWidget> box_;
  GtkWidget* entry_ = nullptr;  // owned by box_
  GtkWidget* count_ = nullptr;  // owned by box_
  GtkWidget* grid_ = nullptr;   // the parts, in one row or three
  GtkWidget* previous_ = nullptr;
  GtkWidget* next_ = nullptr;
  GtkWidget* close_ = nullptr;
  bool narrow_ = false;
  int one_row_width_ = 0;
  unsigned fit_idle_ = 0;
  support::GRef<WebKitWebView> view_;
  support::GRef<WebKitUserContentManager> marked_;  // where the mark is on
  std::vector<support::SignalConnection> find_signals_;
  unsigned matches_ = 0;   // of the current text, 0 = none or not counted yet
  unsigned current_ = 0;   // 1-based index of the match shown, 0 = none
  bool searched_ = false;  // the engine answered for the current text
  std::shared_ptr<FindBar*> self_ = std::make_shared<FindBar*>(this);  // for late answers
};

}  // namespace browser
