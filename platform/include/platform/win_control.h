// Controls with a window of their own (panels, browser panes). They lie above
// their parent's surface; among siblings a later one lies above an earlier one.
#pragma once

#include "platform/component.h"
#include "platform/widget_ref.h"

namespace platform {

class WinControl : public Control {
 public:
  WinControl(std::string name, GtkWidget* widget);
  ~WinControl() override;

  bool IsWindowed() const final { return true; }
  // The control's own window (a widget with its own GdkWindow).
  GtkWidget* handle() const { return widget_.get(); }

  int tab_order() const { return tab_order_; }
  void set_tab_order(int order) { tab_order_ = order; }
  // The name a screen reader gives the window.
  void SetAccessibleName(const std::string& name);

 protected:
  void VisibilityChanged() override;
  void BoundsChanged(const Rect& old_bounds) override;

 private:
  WidgetRef widget_;
  int tab_order_ = 0;
};

}  // namespace platform
