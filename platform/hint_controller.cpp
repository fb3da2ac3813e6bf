/*
 * Times a hint from pointer movement. PointerOver waits out a pause before ShowNow, which starts
 * the timer that leads to HideNow. A nonzero timer id marks a pending timer, so callbacks clear
 * theirs before acting.
 */
#include "platform/hint_controller.h"

#include <utility>

#include "platform/component.h"

namespace platform {

HintController::~HintController() { StopTimers(); }

void HintController::StopTimers() {
  if (show_timer_) timers_.Stop(std::exchange(show_timer_, 0u));
  if (hide_timer_) timers_.Stop(std::exchange(hide_timer_, 0u));
}

void HintController::PointerOver(const Control* control) {
  // Repeats for one control change nothing, so a hint that timed out or was pressed away stays
  // hidden until the pointer goes elsewhere.
  if (control == current_) return;
  current_ = control;
  const bool was_showing = showing_;
  StopTimers();
  if (!control || !control->ShownHint()) {
    HideNow();
    return;
  }
  if (was_showing) {
    ShowNow();
  } else {
    show_timer_ = timers_.Start(kShowPauseMs, [this] {
      show_timer_ = 0;
      ShowNow();
    });
  }
}

void HintController::ShowNow() {
  if (!current_ || !current_->ShownHint()) return;
  view_.Show(*current_->ShownHint());
  showing_ = true;
  if (hide_timer_) timers_.Stop(hide_timer_);
  hide_timer_ = timers_.Start(kHidePauseMs, [this] {
    hide_timer_ = 0;
    HideNow();
  });
}

void HintController::HideNow() {
  if (showing_) view_.Hide();
  showing_ = false;
}

void HintController::ButtonPressed() {
  StopTimers();
  HideNow();
}

void HintController::PointerLeft() {
  StopTimers();
  HideNow();
  current_ = nullptr;
}

}  // namespace platform
