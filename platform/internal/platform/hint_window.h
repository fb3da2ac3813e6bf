// The tooltip window that shows a control's hint just below the pointer, in
// the info-background colour with a one-pixel frame. It is sized from its
// text with the padding of the system's tooltips, and placed as a pop-up
// against the pointer's place in its main window, which the compositor
// honours on Wayland as the X server does.
#pragma once

#include <functional>
#include <map>

#include "platform/hint_controller.h"
#include "support/gobject_ref.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace platform {

class HintWindow : public HintController::View {
 public:
  // The hints of `owner`'s controls; the hint window stays above it.
  explicit HintWindow(GtkWindow* owner);
  ~HintWindow() override;
  void Show(const std::string& text) override;
  void Hide() override;
  GtkWidget* widget() const { return window_; }

  // The rows of the pointer's image below its hot spot: the hint starts under them.
  static constexpr int kPointerHeight = 20;

 private:
  static int OnDraw(GtkWidget*, cairo_t* cr, void* self);

  GtkWindow* owner_;
  GtkWidget* window_;
  support::GRef<PangoLayout> layout_;  // the text shown, as measured by Show
  int text_left_ = 0;  // where the text's layout box starts, inside the frame and padding
  int text_top_ = 0;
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
