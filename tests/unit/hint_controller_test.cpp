/*
 * Drives a HintController with pointer moves and presses on a fake clock and reads the outcome
 * from a log of show and hide calls. FakeTimers keeps the callbacks it is given and runs them only
 * inside Advance, so a test can stop one millisecond before a limit and then step onto it.
 * HintTest ties both fakes to the controller and provides controls with and without a hint.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/graphic_control.h"
#include "platform/hint_controller.h"

using platform::HintController;

namespace {

// Timers that fire only when the test advances the clock.
class FakeTimers : public HintController::Timers {
 public:
  unsigned Start(int ms, std::function<void()> fire) override {
    // Ids start at 1, so 0 is never handed out.
    pending_[++next_] = {now_ + ms, std::move(fire)};
    return next_;
  }
  void Stop(unsigned id) override { pending_.erase(id); }
  void Advance(int ms) {
    const int until = now_ + ms;
    // Searches again after each callback, since one may start a timer that is also due before the
    // end of the step. The earliest goes first; on a tie the lower id wins.
    for (;;) {
      auto due = pending_.end();
      for (auto it = pending_.begin(); it != pending_.end(); ++it)
        if (it->second.at <= until && (due == pending_.end() || it->second.at < due->second.at))
          due = it;
      if (due == pending_.end()) break;
      // The clock stands at the due time while the callback runs. With a timer due at 500 and a
      // step of 1000, a 2500 ms timer started inside it falls due at 3000, not 3500.
      now_ = due->second.at;
      auto fire = std::move(due->second.fire);
      // Removed before the call, because the callback may itself start or stop timers and so
      // change the map.
      pending_.erase(due);
      fire();
    }
    now_ = until;
  }

 private:
  struct Timer {
    int at;
    std::function<void()> fire;
  };
  std::map<unsigned, Timer> pending_;
  unsigned next_ = 0;
  int now_ = 0;
};

class FakeView : public HintController::View {
 public:
  void Show(const std::string& text) override { log.push_back("show " + text); }
  void Hide() override { log.push_back("hide"); }
  std::vector<std::string> log;
};

class HintTest : public testing::Test {
 protected:
  HintTest() {
    tile.set_hint("云盘资源");
    tile.set_show_hint(true);
    other.set_hint("上传分享");
    other.set_show_hint(true);
    close.set_show_hint(false);  // the window glyphs show no hint
  }
  FakeTimers timers;
  FakeView view;
  // Declared after the timers and the view it is built from, so it is also destroyed before them.
  HintController hints{timers, view};
  platform::Image tile{"b2"}, other{"b3"}, close{"btn_close"}, skin{"img_main"};
};

}  // namespace

TEST_F(HintTest, ShowsAfterRestingAndHidesAfterItsTime) {
  hints.PointerOver(&tile);
  timers.Advance(499);
  EXPECT_TRUE(view.log.empty());
  timers.Advance(1);
  EXPECT_EQ(view.log, (std::vector<std::string>{"show 云盘资源"}));
  timers.Advance(2499);
  EXPECT_TRUE(hints.showing());
  timers.Advance(1);
  EXPECT_EQ(view.log.back(), "hide");
  // Resting on the same tile does not bring it back.
  timers.Advance(5000);
  EXPECT_EQ(view.log.size(), 2u);
}

TEST_F(HintTest, MovingToAnotherHintedControlWhileShowingShowsItAtOnce) {
  hints.PointerOver(&tile);
  timers.Advance(500);
  hints.PointerOver(&other);
  EXPECT_EQ(view.log.back(), "show 上传分享");
  // Its own full time starts from now.
  timers.Advance(2499);
  EXPECT_TRUE(hints.showing());
}

TEST_F(HintTest, LeavingBeforeThePauseShowsNothing) {
  hints.PointerOver(&tile);
  timers.Advance(300);
  hints.PointerOver(&skin);
  timers.Advance(1000);
  EXPECT_TRUE(view.log.empty());
  // Coming back after a hint went away waits the full pause again.
  hints.PointerOver(&other);
  // The pause counts from the arrival on this control; the 1000 ms spent over the skin do not
  // shorten it.
  timers.Advance(499);
  EXPECT_TRUE(view.log.empty());
}

TEST_F(HintTest, ControlsWithoutHintAndPressesHideIt) {
  hints.PointerOver(&close);
  timers.Advance(1000);
  EXPECT_TRUE(view.log.empty());

  hints.PointerOver(&tile);
  timers.Advance(500);
  hints.ButtonPressed();
  EXPECT_FALSE(hints.showing());
  EXPECT_EQ(view.log.back(), "hide");

  hints.PointerOver(&other);
  timers.Advance(500);
  hints.PointerOver(&close);
  EXPECT_EQ(view.log.back(), "hide");
}
