// The tooltip window that shows a control's hint near the pointer, in the
// info-background colour.
#pragma once

#include <functional>
#include <map>

#include "platform/hint_controller.h"

typedef struct _GtkWidget GtkWidget;

namespace platform {

class HintWindow : public HintController::View {
 public:
  HintWindow();
  ~HintWindow() override;
  void Show(const std::string& text) override;
  void Hide() override;
  GtkWidget* widget() const { return window_; }

 private:
  GtkWidget* window_;
  GtkWidget* label_;
};

// One-shot timers on the main loop.
class MainLoopTimers : public HintController::Timers {
 public:
  ~MainLoopTimers() override;
  unsigned Start(int ms, std::function<void()> fire) override;
  void Stop(unsigned id) override;

 private:
  static int Fire(void* data);
  std::map<unsigned, std::function<void()>> pending_;
};

}  // namespace platform
