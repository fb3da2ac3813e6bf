/*
 * Checks how mouse positions and button events are turned into component events. The first tests
 * ask the routers of the real main window and its side panel which component lies at given points,
 * pinning the layout down to single pixels. The rest drive a small router over three overlapping
 * images through ButtonDown, Move and ButtonUp, and compare the log written by the images'
 * handlers with the expected sequence. A press decides who receives the moves and the click until
 * its release, so the order of calls in each test matters.
 */
#include <gtest/gtest.h>

#include "main_window_fixture.h"
#include "platform/mouse_router.h"

using platform::MouseButton;
using platform::ssLeft;
using platform::ssRight;

// Which component of the real main window takes the mouse at a point.
TEST_F(MainWindowTest, PointsGoToTheLastVisibleComponentThatContainsThem) {
  // Many points sit in pairs on either side of an edge. For btn_close, x = 923 still hits and x =
  // 924 falls through to the skin, so these are the last pixel inside and the first one outside.
  struct Case {
    int x, y;
    const char* expected;  // a graphic control of the form, or "" for none
  } cases[] = {
      {0, 0, "img_main"},
      {903, 2, "btn_close"},
      {923, 21, "btn_close"},
      {924, 21, "img_main"},
      {879, 4, "btn_zuixiaohua"},
      {898, 21, "btn_zuixiaohua"},
      {32, 24, "b1"},
      {104, 112, "b1"},
      {105, 60, "img_main"},
      {216, 112, "b2"},
      {336, 60, "b3"},
      {448, 60, "b4"},
      {560, 60, "b5"},
      {677, 60, "b6"},
      {792, 104, "b7"},
      {792, 105, "img_main"},
      {902, 107, "b8"},
      {902, 108, "img_main"},
      {280, 125, "url"},
      {656, 137, "url"},
      {657, 130, "img_main"},
      {8, 646, "nowstate"},
      {704, 662, "nowstate"},
      {705, 650, "img_main"},
      {8, 121, "btn_gohome"},
      {41, 145, "btn_gohome"},
      {56, 120, "btn_goback"},
      {106, 120, "btn_gororword"},
      {685, 120, "btn_shuaxin"},
      {720, 144, "btn_shuaxin"},
      // The reopen button's rectangle belongs to the skin while it is hidden.
      {886, 120, "img_main"},
      {925, 144, "img_main"},
      {928, 680, "img_main"},
  };
  for (const auto& c : cases) {
    auto* hit = form().router().HitTest(c.x, c.y);
    // Ends the test on a miss, since the next line dereferences the result.
    ASSERT_NE(hit, nullptr) << c.x << "," << c.y;
    EXPECT_EQ(hit->name(), c.expected) << c.x << "," << c.y;
  }

  // Visibility is looked up at each hit test: the same two points that gave img_main in the table
  // now give the button, and x = 926 is the first column past it.
  form().btn_show_zhuangbei->SetVisible(true);
  EXPECT_EQ(form().router().HitTest(886, 120)->name(), "btn_show_zhuangbei");
  EXPECT_EQ(form().router().HitTest(925, 144)->name(), "btn_show_zhuangbei");
  EXPECT_EQ(form().router().HitTest(926, 144)->name(), "img_main");
}

TEST_F(MainWindowTest, SidePanelSurfaceRoutesToItsCloseSpotAndHeader) {
  auto& router = form().p_right->router();
  // Panel coordinates: the close spot is 176,-2 34x41, the header 4,-2.
  EXPECT_EQ(router.HitTest(176, 0)->name(), "btn_guanright");
  // Near the spot's far corner: it spans x 176 to 209 and y -2 to 38, as 176 + 34 = 210 and -2 +
  // 41 = 39 are already outside.
  EXPECT_EQ(router.HitTest(207, 38)->name(), "btn_guanright");
  EXPECT_EQ(router.HitTest(100, 20)->name(), "right");
  // x = 2 lies left of the header, which starts at 4. The panel has no background image in its
  // router to catch the point, so callers must expect null here.
  EXPECT_EQ(router.HitTest(2, 20), nullptr);  // the panel's own face
}

namespace {

// Two overlapping hot-spots on a background, with a log of their events.
class RouterTest : public testing::Test {
 protected:
  // The vector is filled only here, after the router was built from it while empty. The tests
  // therefore depend on the router reading this same vector later, not a copy taken at
  // construction.
  RouterTest() {
    background.SetBounds({0, 0, 100, 100});
    // Bounds are left, top, width and height. The spot covers 10 to 29 and the top one 25 to 44 on
    // both axes, so they share 25 to 29.
    spot.SetBounds({10, 10, 20, 20});
    top.SetBounds({25, 25, 20, 20});
    for (platform::Image* image : {&background, &spot, &top}) {
      image->OnClick = [this](platform::Component* s) { log.push_back("click " + s->name()); };
      // Positions are logged as the handler gets them, relative to the control: a press at 15,15
      // on the spot reads 5,5.
      image->OnMouseDown = [this](platform::Component* s, MouseButton, platform::ShiftState sh,
                                  int x, int y) {
        log.push_back("down " + s->name() + " " + std::to_string(x) + "," + std::to_string(y) +
                      ((sh & ssLeft) ? " L" : "") + ((sh & ssRight) ? " R" : ""));
      };
      image->OnMouseMove = [this](platform::Component* s, platform::ShiftState, int, int) {
        log.push_back("move " + s->name());
      };
    }
    // The order is the stacking order, with the last control in front.
    controls = {&background, &spot, &top};
  }
  platform::Image background{"background"}, spot{"spot"}, top{"top"};
  std::vector<platform::Control*> controls;
  // Must stay below controls, as members are initialised in the order of their declaration.
  platform::MouseRouter router{controls};
  std::vector<std::string> log;
};

}  // namespace

TEST_F(RouterTest, ClickNeedsPressAndReleaseInsideTheSameControl) {
  router.ButtonDown(MouseButton::Left, ssLeft, 15, 15);
  router.ButtonUp(MouseButton::Left, 0, 16, 16);
  EXPECT_EQ(log, (std::vector<std::string>{"down spot 5,5 L", "click spot"}));

  log.clear();
  router.ButtonDown(MouseButton::Left, ssLeft, 15, 15);
  // The spot ends at 29, so 60,60 lies over the background. Neither control gets a click: the spot
  // was left and the background was never pressed.
  router.ButtonUp(MouseButton::Left, 0, 60, 60);  // released outside
  EXPECT_EQ(log, (std::vector<std::string>{"down spot 5,5 L"}));
}

TEST_F(RouterTest, APressCapturesTheMouseUntilTheRelease) {
  router.ButtonDown(MouseButton::Left, ssLeft, 15, 15);
  router.Move(ssLeft, 60, 60);  // over the background, still the spot's
  router.Move(ssLeft, 30, 30);  // over the control on top, still the spot's
  router.ButtonUp(MouseButton::Left, 0, 60, 60);
  // With the button up, the same point that went to the spot a moment ago goes to the background.
  // The log also holds no click, because the release was outside the spot.
  router.Move(0, 60, 60);
  EXPECT_EQ(log, (std::vector<std::string>{"down spot 5,5 L", "move spot", "move spot",
                                           "move background"}));
}

TEST_F(RouterTest, OverlapsGoToTheLaterControlAndHiddenOnesAreSkipped) {
  router.ButtonDown(MouseButton::Left, ssLeft, 27, 27);
  router.ButtonUp(MouseButton::Left, 0, 27, 27);
  // At 27,27 the top image sees 2,2 (27 - 25). Once it is hidden, the spot below takes the same
  // press as 17,17 (27 - 10).
  top.SetVisible(false);
  router.ButtonDown(MouseButton::Left, ssLeft, 27, 27);
  router.ButtonUp(MouseButton::Left, 0, 27, 27);
  EXPECT_EQ(log, (std::vector<std::string>{"down top 2,2 L", "click top", "down spot 17,17 L",
                                           "click spot"}));
}

TEST_F(RouterTest, DoubleClickClicksOnce) {
  // The toolkit's order: press, release, press, double-press, release.
  router.ButtonDown(MouseButton::Left, ssLeft, 15, 15);
  router.ButtonUp(MouseButton::Left, 0, 15, 15);
  router.ButtonDown(MouseButton::Left, ssLeft, 15, 15);
  // Has to come between the second press and its release: it cancels the click that this release
  // would otherwise cause, while the press itself has already been logged.
  router.MarkDoubleClick();
  router.ButtonUp(MouseButton::Left, 0, 15, 15);
  EXPECT_EQ(log, (std::vector<std::string>{"down spot 5,5 L", "click spot", "down spot 5,5 L"}));
}

TEST_F(RouterTest, OtherButtonsNeitherCaptureNorClick) {
  router.ButtonDown(MouseButton::Right, ssRight, 15, 15);
  // Still holding the right button, the move goes to the background instead of the spot, which
  // shows that no capture was taken. The release inside the spot then adds no click.
  router.Move(ssRight, 60, 60);
  router.ButtonUp(MouseButton::Right, 0, 15, 15);
  EXPECT_EQ(log, (std::vector<std::string>{"down spot 5,5 R", "move background"}));
}
