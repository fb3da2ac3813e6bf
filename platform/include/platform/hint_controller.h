// When hints come and go: a hint shows after the pointer rests 500 ms on a
// hinted control and hides after 2500 ms; while one is showing, moving onto
// another hinted control shows that one's hint at once.
#pragma once

#include <functional>
#include <string>

namespace platform {

class Control;

class HintController {
 public:
  static constexpr int kShowPauseMs = 500;
  static constexpr int kHidePauseMs = 2500;

  // What the controller needs from the toolkit: one-shot timers and a
  // tooltip window. Both are replaced in tests.
  struct Timers {
    virtual ~Timers() = default;
    virtual unsigned Start(int ms, std::function<void()> fire) = 0;  // returns a non-zero id
    virtual void Stop(unsigned id) = 0;
  };
  struct View {
    virtual ~View() = default;
    virtual void Show(const std::string& text) = 0;
    virtual void Hide() = 0;
  };

  HintController(Timers& timers, View& view) : timers_(timers), view_(view) {}
  ~HintController();
  HintController(const HintController&) = delete;
  HintController& operator=(const HintController&) = delete;

  // The pointer is now over `control` (nullptr: over nothing that takes the mouse).
  void PointerOver(const Control* control);
  // A button was pressed: the hint goes away until the pointer moves to another control.
  void ButtonPressed();
  void PointerLeft();

  bool showing() const { return showing_; }

 private:
  void ShowNow();
  void HideNow();
  void StopTimers();

  Timers& timers_;
  View& view_;
  const Control* current_ = nullptr;
  bool showing_ = false;
  unsigned show_timer_ = 0;
  unsigned hide_timer_ = 0;
};

}  // namespace platform
