// The main window's handlers, driven as the platform drives them, against
// scripted panes.
#include <gtest/gtest.h>

#include "box_answerer.h"
#include "main_window_fixture.h"
#include "platform/application.h"

using platform::Message;
using platform::MouseButton;

namespace {
using Handler = void (TForm1::*)(platform::Component*);
}

// ---- Sections and Home ----

struct SectionCase {
  const char* name;
  // Called directly with a null sender, so these rows show that the handlers do not need to know
  // which control was clicked.
  Handler click;
  // Relative to the portal; Portal() makes the full address the pane is expected to be sent.
  const char* page;
  const char* caption;  // the current section caption afterwards
  // The overlay is visible on a fresh form, so false means the click hid it. For LogOut and Home,
  // true means it was shown or left alone.
  bool overlay_after;
};

// Shown by its name in test listings.
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

// gtest builds a new fixture for each row, so no row sees another's clicks. The Home row depends
// on that: it expects an empty section caption, which holds only if no tile was clicked before it.
class SectionTest : public MainWindowTest, public testing::WithParamInterface<SectionCase> {};

// Comparing the whole navigation list, not just its last entry, also proves that the click sent
// exactly one request.
TEST_P(SectionTest, OpensItsPage) {
  const SectionCase& c = GetParam();
  (form().*c.click)(nullptr);
  EXPECT_EQ(pane("w").navigations(), std::vector<std::string>{Portal(c.page)});
  EXPECT_EQ(CurrentSectionCaption, c.caption);
  EXPECT_EQ(form().p_show->visible(), c.overlay_after);
  EXPECT_EQ(form().url->caption(), "") << "a click does not touch the label";
}

INSTANTIATE_TEST_SUITE_P(
    TilesAndHome, SectionTest,
    testing::Values(SectionCase{"LogIn", &TForm1::b1Click, "login.aspx", "点此登陆", false},
                    SectionCase{"CloudDisk", &TForm1::b2Click, "showlist.aspx?c=303", "云盘资源",
                                false},
                    SectionCase{"Upload", &TForm1::b3Click, "upload.aspx", "上传分享", false},
                    SectionCase{"Ranking", &TForm1::b4Click, "ph.aspx", "今日排行", false},
                    SectionCase{"PersonalInfo", &TForm1::b5Click, "basic.aspx", "个人信息", false},
                    SectionCase{"Password", &TForm1::b6Click, "mima.aspx", "修改密码", false},
                    SectionCase{"Register", &TForm1::b7Click, "reg.aspx", "我要注册", false},
                    SectionCase{"LogOut", &TForm1::b8Click, "loginout.aspx", "点此退出", true},
                    // Home changes nothing else.
                    SectionCase{"Home", &TForm1::btn_gohomeClick, "main.aspx", "", true}),
    [](const testing::TestParamInfo<SectionCase>& info) { return info.param.name; });

// The steps, in order: hide the overlay, set the section caption, send the main pane to the
// log-out page, show the overlay again, and load the showcase into it. The showcase address here
// has no query, unlike the one sent when the window is first shown.
TEST_F(MainWindowTest, LogOutTileTakesItsFiveStepsEveryTime) {
  // Hides the overlay first, so round 0 proves that log-out brings it back. Round 1 starts with it
  // already visible and must give the same result.
  form().b2Click(nullptr);
  for (int round = 0; round < 2; ++round) {
    // Without clearing, the second round would find two entries in each list and the comparisons
    // with a single address would fail.
    pane("w").ClearCalls();
    pane("w_show").ClearCalls();
    form().b8Click(nullptr);
    EXPECT_EQ(pane("w").navigations(), std::vector<std::string>{Portal("loginout.aspx")});
    EXPECT_TRUE(form().p_show->visible());
    EXPECT_EQ(pane("w_show").navigations(), std::vector<std::string>{Site("res_main.aspx")});
    EXPECT_EQ(CurrentSectionCaption, "点此退出");
  }
}

TEST_F(MainWindowTest, TwoClicksOnOneTileSendTwoRequests) {
  form().b4Click(nullptr);
  form().b4Click(nullptr);
  EXPECT_EQ(pane("w").navigations(),
            (std::vector<std::string>{Portal("ph.aspx"), Portal("ph.aspx")}));
}

TEST_F(MainWindowTest, ARefusedRequestStopsTheHandlerWhereItFailed) {
  pane("w").RefuseNext("Navigate");
  EXPECT_THROW(form().b8Click(nullptr), browser::BrowserError);
  EXPECT_FALSE(form().p_show->visible());             // step 1 kept
  EXPECT_EQ(CurrentSectionCaption, "点此退出");       // step 2 kept
  EXPECT_TRUE(pane("w_show").navigations().empty());  // steps 4 and 5 never ran

  pane("w_show").RefuseNext("Navigate");
  EXPECT_THROW(form().FormShow(nullptr), browser::BrowserError);
  EXPECT_TRUE(pane("w_company").navigations().empty());
}

TEST_F(MainWindowTest, HistoryAndReloadDropTheirErrors) {
  const std::string status = form().nowstate->caption();
  for (Handler h :
       {&TForm1::btn_gobackClick, &TForm1::btn_gororwordClick, &TForm1::btn_shuaxinClick})
    EXPECT_NO_THROW((form().*h)(nullptr));
  // A fresh pane refuses all three before its engine is asked.
  EXPECT_TRUE(pane("w").calls().empty());
  EXPECT_EQ(form().nowstate->caption(), status);
  EXPECT_EQ(form().url->caption(), "");
  EXPECT_TRUE(form().p_show->visible());
}

// ---- Location label ----

TEST_F(MainWindowTest, HoverShowsTheTileOrTheCurrentSection) {
  using Move = void (TForm1::*)(platform::Component*, platform::ShiftState, int, int);
  struct Step {
    Move move;  // nullptr: a click on b2
    const char* label;
  } steps[] = {
      {&TForm1::b3MouseMove, "上传分享"},
      {&TForm1::img_mainMouseMove, ""},  // before any click: empty
      {&TForm1::b2MouseMove, "云盘资源"},
      {nullptr, "云盘资源"},  // clicking b2 leaves the label alone
      {&TForm1::img_mainMouseMove, "云盘资源"},
      {&TForm1::b5MouseMove, "个人信息"},
      {&TForm1::img_mainMouseMove, "云盘资源"},
      {&TForm1::b8MouseMove, "点此退出"},
      {&TForm1::b1MouseMove, "点此登陆"},
  };
  for (const auto& step : steps) {
    if (step.move)
      (form().*step.move)(nullptr, 0, 1, 1);
    else
      form().b2Click(nullptr);
    EXPECT_EQ(form().url->caption(), step.label);
  }
  form().btn_gohomeClick(nullptr);
  form().img_mainMouseMove(nullptr, 0, 0, 0);
  EXPECT_EQ(form().url->caption(), "云盘资源") << "Home keeps the section";
}

// Setting the label to the text it already has must not ask for a repaint, or moving the mouse
// would redraw the label continuously. Here 20000 moves give two requests: one for the change from
// empty to 点此登陆, one for the change back to empty.
TEST_F(MainWindowTest, AStormOfMovesOverOneTileRepaintsOnce) {
  const int before = form().url->repaint_requests();
  // The x coordinate runs from 0 to 69, so the positions differ from move to move while the
  // caption stays the same.
  for (int i = 0; i < 10000; ++i) form().b1MouseMove(nullptr, 0, i % 70, 5);
  EXPECT_EQ(form().url->repaint_requests(), before + 1);
  for (int i = 0; i < 10000; ++i) form().img_mainMouseMove(nullptr, 0, 400, 400);
  EXPECT_EQ(form().url->repaint_requests(), before + 2);
}

TEST_F(MainWindowTest, OnlyTilesAndBackgroundReachTheLabelThroughTheMouse) {
  form().router().Move(0, 60, 60);  // b1
  EXPECT_EQ(form().url->caption(), "点此登陆");
  for (auto [x, y] : {std::pair{20, 130}, {300, 130}, {20, 650}, {910, 10}, {890, 10}})
    form().router().Move(0, x, y);  // Home, the label, the status line, the glyphs
  EXPECT_EQ(form().url->caption(), "点此登陆");
  form().router().Move(0, 120, 60);  // the band between tiles
  EXPECT_EQ(form().url->caption(), "");
}

namespace {

// The pointer leaving the window's surface at (x, y), as the toolkit reports it.
void LeaveSurface(TForm1& form, int x, int y) {
  // Needs a realized surface: before that the widget has no GdkWindow to put in the event. Tests
  // therefore show the form and pump the loop first.
  GdkEvent* event = gdk_event_new(GDK_LEAVE_NOTIFY);
  // The event owns a reference to its window and gdk_event_free drops it, so one is taken here.
  // Without it the surface's window would lose a reference that belongs to the widget.
  event->crossing.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(form.surface())));
  event->crossing.x = x;
  event->crossing.y = y;
  // A normal crossing is the pointer really moving out, as opposed to the crossings GDK reports
  // when a grab begins or ends.
  event->crossing.mode = GDK_CROSSING_NORMAL;
  gtk_widget_event(form.surface(), event);
  gdk_event_free(event);
}

}  // namespace

// A fast pointer can go from a tile into a pane without a move event on the background between
// them. The leave event has to stand in for that move, and its coordinates tell the two ways of
// leaving apart.
TEST_F(MainWindowTest, FromATileStraightIntoAPaneTheLabelNamesTheSectionAgain) {
  form().Show();
  Pump();
  form().b2Click(form().b2);
  form().router().Move(0, 290, 60);  // b3
  ASSERT_EQ(form().url->caption(), "上传分享");
  // The point lies within the surface's own area, so the pointer went into a child that covers it.
  // The label goes from b3's caption to the section opened by b2.
  LeaveSurface(form(), 360, 400);  // into the main pane: it crossed the background
  EXPECT_EQ(form().url->caption(), "云盘资源");
  form().router().Move(0, 60, 60);  // b1
  // A negative y is above the surface, so the pointer left the window altogether and b1's caption
  // stays.
  LeaveSurface(form(), 60, -3);     // out of the window over the top edge
  EXPECT_EQ(form().url->caption(), "点此登陆") << "leaving the window changes nothing";
}

// Keyboard focus follows the same rule as the mouse: a focused tile shows its own caption, and
// anything else shows the open section.
TEST_F(MainWindowTest, TheKeyboardNamesTheFocusedTileAndLeavingTheTilesTheSection) {
  form().Show();
  Pump();
  // The focus as the form moves it, without asking the display to make the
  // window active (other tests' windows may hold that).
  auto focus = [&](platform::GraphicControl* control) {
    // These controls are drawn on their parent's surface and have no widget of their own. The
    // parent is told which control is meant, and GTK's focus then goes to the surface they share.
    control->parent()->SetFocusedControl(control);
    gtk_window_set_focus(form().window(), control->parent()->surface());
  };
  // Opens a section first, so that leaving the tiles has a caption to return to that differs from
  // those of the tiles focused below.
  form().b2Click(form().b2);
  struct Step {
    platform::GraphicControl* focus;
    const char* label;
  } steps[] = {
      {form().b3, "上传分享"},
      {form().b8, "点此退出"},
      {form().btn_gohome, "云盘资源"},  // off the tiles: the open section
      {form().b1, "点此登陆"},
  };
  // The last step ends on b1, which leaves 点此登陆 in the label. The page check that follows
  // therefore has to see a real change and cannot pass on a value left over from Home.
  for (const auto& step : steps) {
    focus(step.focus);
    EXPECT_EQ(form().url->caption(), step.label) << step.focus->name();
  }
  // Into the main pane's page (as a click into it gives it the focus).
  GtkWidget* page = pane("w").page();
  // The window gives its focus only to a widget that can take it, so the scripted page is made
  // focusable first.
  gtk_widget_set_can_focus(page, TRUE);
  gtk_window_set_focus(form().window(), page);
  EXPECT_EQ(form().url->caption(), "云盘资源");
}

// ---- Where the keyboard goes ----

struct KeysCase {
  const char* name;
  std::vector<Handler> before;  // each followed by its page's load
  Handler act;                  // or null: a pop-up of the main pane's page
  const char* takes_keys;       // the pane whose page has the keyboard afterwards
};

void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class KeysFollowTheTeacherTest : public MainWindowTest,
                                 public testing::WithParamInterface<KeysCase> {};

// The teacher clicked into the side panel's page; what they do next on the
// main pane takes the keys (F5, Ctrl+P, Ctrl+F, typing, the reader) there,
// to the page in front.
TEST_P(KeysFollowTheTeacherTest, TheActGivesThePageInFrontTheKeys) {
  const KeysCase& c = GetParam();
  form().Show();
  for (Handler step : c.before) {
    (form().*step)(nullptr);
    ASSERT_TRUE(test_loop::RunUntil([&] { return !pane("w").loading(); }));
  }
  gtk_window_set_focus(form().window(), pane("w_company").page());
  if (c.act) {
    (form().*c.act)(nullptr);
  } else {
    pane("w").RaiseNewWindow(Portal("popup.aspx"));
    ASSERT_TRUE(test_loop::RunUntil([&] { return !pane("w2").loading(); }));
  }
  EXPECT_EQ(gtk_window_get_focus(form().window()), pane(c.takes_keys).page());
}

INSTANTIATE_TEST_SUITE_P(
    Acts, KeysFollowTheTeacherTest,
    testing::Values(
        KeysCase{"Tile", {}, &TForm1::b5Click, "w"},
        KeysCase{"Home", {&TForm1::b2Click}, &TForm1::btn_gohomeClick, "w"},
        KeysCase{"Back", {&TForm1::b2Click, &TForm1::b3Click}, &TForm1::btn_gobackClick, "w"},
        KeysCase{"Forward",
                 {&TForm1::b2Click, &TForm1::b3Click, &TForm1::btn_gobackClick},
                 &TForm1::btn_gororwordClick,
                 "w"},
        KeysCase{"Refresh", {&TForm1::b2Click}, &TForm1::btn_shuaxinClick, "w"},
        KeysCase{"PopUp", {&TForm1::b2Click}, nullptr, "w"},
        // The showcase covers the main pane: its page is the one in front.
        KeysCase{"LogOut", {&TForm1::b2Click}, &TForm1::b8Click, "w_show"},
        KeysCase{"HomeBehindTheShowcase", {}, &TForm1::btn_gohomeClick, "w_show"},
        // Nothing to go back to: nothing happened, the keys stay.
        KeysCase{"BackWithoutHistory", {}, &TForm1::btn_gobackClick, "w_company"}),
    [](const testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

// ---- What a screen reader is told ----

TEST_F(MainWindowTest, AScreenReaderHearsTheLoadsEndAndTheNewPagesTitleOnce) {
  std::string last;
  auto told = [&] {
    EXPECT_TRUE(test_loop::RunUntil([&] { return form().announced() != last; }));
    return last = form().announced();
  };
  // The title known at the end of the load.
  form().wDownloadBegin(form().w);
  pane("w").RaiseTitleChange("云盘资源");
  form().wDownloadComplete(form().w);
  EXPECT_EQ(told(), "状态：加载完成！，云盘资源");
  // The engine tells the title just after the end: it joins the same words.
  form().wDownloadBegin(form().w);
  pane("w").RaiseTitleChange("");
  form().wDownloadComplete(form().w);
  pane("w").RaiseTitleChange("今日排行");
  EXPECT_EQ(told(), "状态：加载完成！，今日排行");
  // A page that renames itself as it runs is not read out again.
  pane("w").RaiseTitleChange("今日排行（2）");
  form().wNavigateError(form().w);
  EXPECT_EQ(told(), "状态：加载失败！");
}

// ---- Showcase overlay and side panel ----

TEST_F(MainWindowTest, ShowingTheWindowLoadsTheShowcaseAndTheSidePanel) {
  // Goes through Show rather than FormShow, so it also proves that the show event is connected to
  // the handler.
  form().Show();
  EXPECT_EQ(pane("w_show").navigations(), std::vector<std::string>{Site("res_main.aspx?c=303")});
  EXPECT_EQ(pane("w_company").navigations(), std::vector<std::string>{Site("res_right.aspx")});
  // The main pane gets no request at start; its first one comes from a click.
  EXPECT_TRUE(pane("w").navigations().empty());
  // A second event would load the showcase again and lose whatever the user had reached in it.
  form().Show();  // shown again (restored): no second show event
  EXPECT_EQ(pane("w_show").navigations().size(), 1u);
}

// The clicks a sequence can be made of. Tile stands for a section tile that hides the overlay;
// LogOut is separate because it shows it.
enum class PanelEvent { Close, Reopen, Tile, LogOut, Home };

struct PanelCase {
  const char* name;
  std::vector<PanelEvent> events;
  // What is visible after the last event. The reopen button is the opposite of the panel in each
  // row: it is there exactly while the panel is closed.
  bool overlay, panel, reopen_button;
  // The main pane's width. It takes over the panel's 208 pixels when the panel closes and gives
  // them back when it reopens: 720 + 208 = 928.
  int width;
};

// Shown by its name in test listings.
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class OverlayAndSidePanelTest : public MainWindowTest,
                                public testing::WithParamInterface<PanelCase> {};

// Replays the clicks on one form and checks only the end state. The empty sequence therefore pins
// down the state the form starts in.
TEST_P(OverlayAndSidePanelTest, FollowTheSequence) {
  const PanelCase& c = GetParam();
  for (PanelEvent e : c.events) {
    switch (e) {
      case PanelEvent::Close: form().btn_guanrightClick(nullptr); break;
      case PanelEvent::Reopen: form().btn_show_zhuangbeiClick(nullptr); break;
      case PanelEvent::Tile: form().b3Click(nullptr); break;
      case PanelEvent::LogOut: form().b8Click(nullptr); break;
      case PanelEvent::Home: form().btn_gohomeClick(nullptr); break;
    }
  }
  EXPECT_EQ(form().p_show->visible(), c.overlay);
  EXPECT_EQ(form().p_right->visible(), c.panel);
  EXPECT_EQ(form().btn_show_zhuangbei->visible(), c.reopen_button);
  EXPECT_EQ(form().w->width(), c.width);
  // The overlay keeps its place and size in all sequences. It does not widen with the main pane,
  // even when log-out shows it while the panel is closed and the pane is 928 wide.
  EXPECT_EQ(form().p_show->bounds(), (platform::Rect{0, 152, 721, 478}));
}

using enum PanelEvent;
INSTANTIATE_TEST_SUITE_P(
    Sequences, OverlayAndSidePanelTest,
    testing::Values(
        PanelCase{"AtStart", {}, true, true, false, 720},
        PanelCase{"Close", {Close}, false, false, true, 928},
        PanelCase{"CloseReopen", {Close, Reopen}, false, true, false, 720},
        PanelCase{"CloseLogOut", {Close, LogOut}, true, false, true, 928},
        PanelCase{"CloseLogOutReopen", {Close, LogOut, Reopen}, true, true, false, 720},
        PanelCase{"Tile", {Tile}, false, true, false, 720},
        PanelCase{"TileClose", {Tile, Close}, false, false, true, 928},
        PanelCase{"TileLogOut", {Tile, LogOut}, true, true, false, 720},
        PanelCase{"LogOut", {LogOut}, true, true, false, 720},
        PanelCase{"Home", {Home}, true, true, false, 720},
        PanelCase{"CloseReopenTwice", {Close, Reopen, Close, Reopen}, false, true, false, 720},
        PanelCase{"CloseTileReopenLogOut", {Close, Tile, Reopen, LogOut}, true, true, false, 720}),
    [](const testing::TestParamInfo<PanelCase>& info) { return info.param.name; });

// Starting from 700 tells a relative step from a fixed width: closing gives 700 + 208 = 908, not
// 928, and reopening subtracts the same 208.
TEST_F(MainWindowTest, WidthStepsAreRelativeToTheCurrentWidth) {
  form().w->SetWidth(700);
  form().btn_guanrightClick(nullptr);
  EXPECT_EQ(form().w->width(), 908);
  form().btn_show_zhuangbeiClick(nullptr);
  EXPECT_EQ(form().w->width(), 700);
}

// The page stays loaded while the panel is hidden, so the single request from FormShow is still
// the only one after closing and reopening.
TEST_F(MainWindowTest, ReopeningTheSidePanelSendsNoRequest) {
  form().FormShow(nullptr);
  form().btn_guanrightClick(nullptr);
  form().btn_show_zhuangbeiClick(nullptr);
  EXPECT_EQ(pane("w_company").navigations().size(), 1u);
}

// ---- Load status ----

enum class LoadEvent { Before, Begin, Complete, Failed };

struct StatusCase {
  const char* name;
  // Raised on the main pane in this order. No real load runs, so sequences such as an error with
  // nothing before it can be tried too.
  std::vector<LoadEvent> events;
  // The whole status line after the last event, prefix included.
  const char* status;
};

// Shown by its name in test listings.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class StatusLineTest : public MainWindowTest, public testing::WithParamInterface<StatusCase> {};

// Checks that the handlers are connected to the pane as well as what they write, since the events
// are raised on the pane and not called on the form.
TEST_P(StatusLineTest, FollowsTheMainPanesEvents) {
  for (LoadEvent e : GetParam().events) {
    switch (e) {
      case LoadEvent::Before: pane("w").RaiseBeforeNavigate({.url = Portal("main.aspx")}); break;
      case LoadEvent::Begin: pane("w").RaiseLoadBegin(); break;
      case LoadEvent::Complete: pane("w").RaiseLoadComplete(); break;
      case LoadEvent::Failed: pane("w").RaiseLoadError(); break;
    }
  }
  EXPECT_EQ(form().nowstate->caption(), GetParam().status);
}

using enum LoadEvent;
INSTANTIATE_TEST_SUITE_P(
    Loads, StatusLineTest,
    testing::Values(StatusCase{"BeforeNavigate", {Before}, "状态：正在加载..."},
                    StatusCase{"Begin", {Begin}, "状态：正在加载..."},
                    StatusCase{"Complete", {Complete}, "状态：加载完成！"},
                    StatusCase{"WholeLoad", {Before, Begin, Complete}, "状态：加载完成！"},
                    StatusCase{
                        "NextLoadBegins", {Before, Begin, Complete, Begin}, "状态：正在加载..."},
                    StatusCase{"CompleteThenBefore", {Complete, Before}, "状态：正在加载..."},
                    // A failed load ends with the failure in place of completion.
                    StatusCase{"Failed", {Before, Begin, Failed}, "状态：加载失败！"},
                    StatusCase{"FailedThenLoaded",
                               {Before, Begin, Failed, Before, Begin, Complete},
                               "状态：加载完成！"},
                    StatusCase{"FailedThenBegin", {Failed, Begin}, "状态：正在加载..."}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

// The status line belongs to the main pane. Each other pane goes through a whole load and an
// error, so a handler connected to it by mistake would leave one of the three load texts in the
// caption.
TEST_F(MainWindowTest, OtherPanesLeaveTheStatusLineAlone) {
  const std::string initial = form().nowstate->caption();
  for (const char* name : {"w_show", "w_company", "w2"}) {
    pane(name).RaiseBeforeNavigate({.url = Site("res_right.aspx")});
    pane(name).RaiseLoadBegin();
    pane(name).RaiseLoadComplete();
    pane(name).RaiseLoadError();
  }
  EXPECT_EQ(form().nowstate->caption(), initial);
}

// ---- Failed loads and the frame's keys ----

TEST_F(MainWindowTest, EveryPanesNoteShowsOnTheStatusLineOverTheLoadStatus) {
  // A note is laid over the caption instead of replacing it: Shown() gives what the user sees,
  // caption() the load status beneath. The pane's name is part of the note, so one left over from
  // the pane before cannot pass for this one.
  for (const char* name : {"w", "w2", "w_show", "w_company"}) {
    SCOPED_TRACE(name);
    const std::string status = form().nowstate->caption();
    const std::string note = std::string("已将网页交给浏览器打开：") + name;
    pane(name).RaiseStatusNote(note);
    EXPECT_EQ(form().nowstate->Shown(), note);
    EXPECT_EQ(form().nowstate->caption(), status) << "the load status comes back after the note";
  }
}

TEST_F(MainWindowTest, OnlyShowcaseAndSidePanelRetryFailedLoadsAndRunApart) {
  EXPECT_TRUE(pane("w_show").retries_failed_loads());
  EXPECT_TRUE(pane("w_company").retries_failed_loads());
  EXPECT_FALSE(pane("w").retries_failed_loads()) << "the main pane is reloaded by the user";
  EXPECT_FALSE(pane("w2").retries_failed_loads());
  // The company's pages apart from the portal's; the catcher stays with the
  // main pane, whose pop-ups it hosts.
  EXPECT_TRUE(pane("w_show").kept_apart());
  EXPECT_TRUE(pane("w_company").kept_apart());
  EXPECT_FALSE(pane("w").kept_apart());
  EXPECT_FALSE(pane("w2").kept_apart());
}

namespace {
// Sends a key press to the main window as the toolkit does, with no widget
// taking it; true when the window handled it.
bool PressOnFrame(TForm1& form, guint keyval, GdkModifierType state) {
  // Needs a realized window, because the event must carry its GdkWindow. The reference taken for
  // the event is released by gdk_event_free.
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(form.window()))));
  event->key.keyval = keyval;
  event->key.state = state;
  // Starts as FALSE so that the result is defined even if the emission leaves it unset.
  gboolean handled = FALSE;
  g_signal_emit_by_name(form.window(), "key-press-event", event, &handled);
  gdk_event_free(event);
  return handled;
}
}  // namespace

TEST_F(MainWindowTest, KeysTheFrameGetsActOnTheMainPane) {
  // Two things are checked for each row: the exact calls the main pane got, and whether the press
  // was reported as handled. A key that is not a command must stay unhandled so that GTK can still
  // use it.
  struct Row {
    guint keyval;
    GdkModifierType state;
    const char* call;  // the main pane's, or null: none
  } rows[] = {
      {GDK_KEY_F5, GdkModifierType(0), "Command Reload"},
      {GDK_KEY_r, GDK_CONTROL_MASK, "Command Reload"},
      {GDK_KEY_F5, GDK_CONTROL_MASK, "Command ReloadBypassCache"},
      {GDK_KEY_R, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "Command ReloadBypassCache"},
      {GDK_KEY_Left, GDK_MOD1_MASK, "Command Back"},
      {GDK_KEY_Right, GDK_MOD1_MASK, "Command Forward"},
      {GDK_KEY_Escape, GdkModifierType(0), "Command Stop"},
      {GDK_KEY_f, GDK_CONTROL_MASK, "Command Find"},
      {GDK_KEY_F3, GdkModifierType(0), "Command FindNext"},
      {GDK_KEY_F3, GDK_SHIFT_MASK, "Command FindPrevious"},
      {GDK_KEY_p, GDK_CONTROL_MASK, "Command Print"},
      {GDK_KEY_plus, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "Command ZoomIn"},
      {GDK_KEY_equal, GDK_CONTROL_MASK, "Command ZoomIn"},
      {GDK_KEY_minus, GDK_CONTROL_MASK, "Command ZoomOut"},
      {GDK_KEY_0, GDK_CONTROL_MASK, "Command ZoomReset"},
      {GDK_KEY_a, GdkModifierType(0), nullptr},
      {GDK_KEY_Left, GdkModifierType(0), nullptr},
      {GDK_KEY_F5, GDK_MOD1_MASK, nullptr},
      // A key with a modifier more than its own is not the key.
      {GDK_KEY_F5, GDK_SHIFT_MASK, nullptr},
      {GDK_KEY_Escape, GDK_SHIFT_MASK, nullptr},
      {GDK_KEY_F3, GDK_CONTROL_MASK, nullptr},
      {GDK_KEY_F, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), nullptr},
      {GDK_KEY_P, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), nullptr},
      {GDK_KEY_Left, GdkModifierType(GDK_MOD1_MASK | GDK_CONTROL_MASK), nullptr},
      {GDK_KEY_Right, GdkModifierType(GDK_MOD1_MASK | GDK_SHIFT_MASK), nullptr},
      {GDK_KEY_plus, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK), nullptr},
  };
  // Realizing creates the GdkWindow that PressOnFrame needs, without having to show the form.
  gtk_widget_realize(GTK_WIDGET(form().window()));
  for (const auto& row : rows) {
    // Makes each row stand alone: the expected list holds one command or none, so calls left from
    // the row before would break it.
    pane("w").ClearCalls();
    const bool handled = PressOnFrame(form(), row.keyval, row.state);
    // Stays empty for a null call, which makes the comparison prove that nothing at all reached
    // the pane.
    std::vector<std::string> expected;
    if (row.call) expected.push_back(row.call);
    EXPECT_EQ(pane("w").calls(), expected) << gdk_keyval_name(row.keyval) << " " << row.state;
    EXPECT_EQ(handled, row.call != nullptr) << gdk_keyval_name(row.keyval);
  }
  // These panes may have recorded calls of other kinds, so only those starting with "Command"
  // count as failures; rfind at position 0 is a prefix test.
  for (const char* other : {"w_show", "w_company", "w2"})
    for (const std::string& call : pane(other).calls())
      EXPECT_NE(call.rfind("Command", 0), 0u) << other << " got " << call;
}

// Each key of the pane's table gives its own command: no key of the table
// is hidden behind another that comes first with the same stroke.
TEST_F(MainWindowTest, EveryKeyOfThePanesTableGivesItsCommand) {
  gtk_widget_realize(GTK_WIDGET(form().window()));
  // Reads the table itself, so a key added to it is covered here without a new row. If an earlier
  // entry has the same stroke, its command name turns up in place of the expected one and the test
  // fails.
  for (const browser::PaneKey& key : browser::PaneKeys()) {
    // Translates the table's own modifier flags into GDK's masks, since the press is sent as a GDK
    // event.
    unsigned state = 0;
    if (key.modifiers & browser::kShift) state |= GDK_SHIFT_MASK;
    if (key.modifiers & browser::kCtrl) state |= GDK_CONTROL_MASK;
    if (key.modifiers & browser::kAlt) state |= GDK_MOD1_MASK;
    // A key marked kShiftEither must work with Shift held or not, because some keyboards need
    // Shift to type the character. Both strokes are sent and must give the same command.
    std::vector<unsigned> states{state};
    if (key.modifiers & browser::kShiftEither) states.push_back(state | GDK_SHIFT_MASK);
    for (unsigned pressed : states) {
      pane("w").ClearCalls();
      EXPECT_TRUE(PressOnFrame(form(), key.keyval, GdkModifierType(pressed)));
      const std::string call = std::string("Command ") + browser::CommandName(key.command);
      EXPECT_EQ(pane("w").calls(), std::vector<std::string>{call})
          << gdk_keyval_name(key.keyval) << " " << pressed;
    }
  }
}

// ---- Pop-up capture ----

TEST_F(MainWindowTest, PopUpsGoToTheCatcherAndTheirAddressToTheMainPane) {
  for (int i = 0; i < 3; ++i) {
    browser::NewWindowArgs args = pane("w").RaiseNewWindow();
    EXPECT_EQ(args.pane, &pane("w2"));
    EXPECT_FALSE(args.cancel);
  }
  EXPECT_EQ(pane("w2").calls(),
            (std::vector<std::string>{"EnsureEngine", "SetEngineVisible 0", "EnsureEngine",
                                      "SetEngineVisible 0", "EnsureEngine", "SetEngineVisible 0"}));
  EXPECT_TRUE(pane("w2").muted());
  EXPECT_TRUE(pane("w2").drops_plain_downloads());
  EXPECT_FALSE(pane("w").drops_plain_downloads());

  browser::BeforeNavigateArgs post{.url = Portal("popup/target_post.aspx"),
                                   .method = "POST",
                                   .post_data = "a=1",
                                   .headers = "X: y\r\n"};
  auto after = pane("w2").RaiseBeforeNavigate(post);
  EXPECT_FALSE(after.cancel) << "the catcher loads the page too";
  pane("w2").RaiseBeforeNavigate({.url = "HTTPS://example.org/a"});
  EXPECT_EQ(pane("w").navigations(),
            (std::vector<std::string>{Portal("popup/target_post.aspx"), "HTTPS://example.org/a"}));
  // The main pane's own request is the plain kind: Navigate takes the address alone.
}

// Passed on means a top-level navigation to a web address. The first row has such an address but
// belongs to a frame; the others are top-level with something else as their address. None is
// cancelled: the catcher still loads them itself.
TEST_F(MainWindowTest, OnlyTheCatchersOwnWebPageIsPassedOn) {
  struct Case {
    browser::BeforeNavigateArgs args;
  } refused[] = {
      {{.url = Portal("popup/frame_inner.aspx"), .top_level = false, .target_frame = "ad"}},
      {{.url = "about:blank"}},
      {{.url = ""}},
      {{.url = "javascript:alert(1)"}},
      {{.url = "file:///etc/hostname"}},
      {{.url = "data:text/html,<b>x</b>"}},
      {{.url = "blob:http://127.0.0.1:8300/1234"}},
      {{.url = "httpx://127.0.0.1/"}},
  };
  for (auto& c : refused) {
    auto after = pane("w2").RaiseBeforeNavigate(c.args);
    EXPECT_FALSE(after.cancel);
  }
  EXPECT_TRUE(pane("w").navigations().empty());
}

TEST_F(MainWindowTest, PopUpsOfTheOtherPanesGetTheDefaultBehaviour) {
  for (const char* name : {"w_show", "w_company"}) {
    // A null pane with cancel left false is how the window leaves the decision to the pane.
    browser::NewWindowArgs args = pane(name).RaiseNewWindow(Site("res_main.aspx"));
    EXPECT_EQ(args.pane, nullptr) << name;
    EXPECT_FALSE(args.cancel) << name;
  }
  // The catcher has no new-window handler at all.
  EXPECT_FALSE(pane("w2").OnNewWindow && pane("w2").RaiseNewWindow().pane);
  // Neither the main pane nor the catcher takes any part in these pop-ups.
  EXPECT_TRUE(pane("w").navigations().empty());
  EXPECT_TRUE(pane("w2").calls().empty());
}

// ---- Right-button guard ----

TEST_F(MainWindowTest, GuardCatchesRightPressesInsideThePanesOnly) {
  using Kind = Message::Kind;
  form().Show();
  Pump();
  GtkWidget* p_show_surface = form().p_show->surface();
  GtkWidget* header_surface = form().p_right->surface();
  struct Case {
    Kind kind;
    MouseButton button;
    GtkWidget* target;
    bool caught;
    bool box;
  } cases[] = {
      {Kind::ButtonDown, MouseButton::Right, pane("w_show").page(), true, true},
      {Kind::ButtonDown, MouseButton::Right, pane("w").page(), true, true},
      {Kind::ButtonDown, MouseButton::Right, pane("w_company").page(), true, true},
      {Kind::ButtonDoubleDown, MouseButton::Right, pane("w").page(), true, false},
      {Kind::ButtonUp, MouseButton::Right, pane("w").page(), false, false},
      {Kind::ButtonDown, MouseButton::Left, pane("w").page(), false, false},
      {Kind::ButtonDown, MouseButton::Middle, pane("w_show").page(), false, false},
      {Kind::Wheel, MouseButton::Other, pane("w").page(), false, false},
      {Kind::KeyDown, MouseButton::Other, pane("w").page(), false, false},
      // The menu key (or Shift+F10) in a pane: the right button's answer.
      {Kind::ContextMenuKey, MouseButton::Other, pane("w").page(), true, true},
      {Kind::ContextMenuKey, MouseButton::Other, pane("w_company").page(), true, true},
      {Kind::ContextMenuKey, MouseButton::Other, form().surface(), false, false},
      // The pane's own host window is not inside the pane.
      {Kind::ButtonDown, MouseButton::Right, pane("w").Host(), false, false},
      {Kind::ButtonDown, MouseButton::Right, pane("w2").page(), false, false},
      {Kind::ButtonDown, MouseButton::Right, form().surface(), false, false},
      {Kind::ButtonDown, MouseButton::Right, header_surface, false, false},
      {Kind::ButtonDown, MouseButton::Right, p_show_surface, false, false},
      {Kind::ButtonDown, MouseButton::Right, nullptr, false, false},
  };
  box_text::BoxAnswerer closer;
  auto* app = platform::Application::Instance();
  for (const auto& c : cases) {
    const int boxes = app->boxes_shown();
    bool handled = false;
    form().ApplicationEvents1Message({.kind = c.kind, .button = c.button, .target = c.target},
                                     handled);
    std::string which = std::to_string(&c - cases);
    EXPECT_EQ(handled, c.caught) << "case " << which;
    EXPECT_EQ(app->boxes_shown() - boxes, c.box ? 1 : 0) << "case " << which;
  }
}

TEST_F(MainWindowTest, GuardsBoxNamesTheSite) {
  form().Show();
  Pump();
  box_text::BoxAnswerer boxes;
  bool handled = false;
  form().ApplicationEvents1Message(
      {.kind = Message::Kind::ButtonDown, .button = MouseButton::Right, .target = pane("w").page()},
      handled);
  EXPECT_TRUE(handled);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.last().caption, "Velmaro资源平台");
  EXPECT_EQ(boxes.last().text, std::string("Velmaro网络：") + build_config::kSiteDisplayHost);
}

// ---- A log-out that did not happen ----

TEST_F(MainWindowTest, ALogOutThatFailedSaysTheTeacherIsStillLoggedIn) {
  form().Show();
  Pump();
  box_text::BoxAnswerer boxes;
  browser::BeforeNavigateArgs log_out;
  log_out.url = Portal("loginout.aspx");
  browser::BeforeNavigateArgs other;
  other.url = Portal("main.aspx");
  struct Case {
    const char* name;
    std::function<void()> events;  // of the main pane, after the click on 点此退出
    bool told;
  } cases[] = {
      {"the log-out page failed",
       [&] {
         pane("w").RaiseBeforeNavigate(log_out);
         pane("w").RaiseLoadError();
       },
       true},
      {"it failed before the engine asked", [&] { pane("w").RaiseLoadError(); }, true},
      {"the page it replaced ended first",
       [&] {
         pane("w").RaiseLoadComplete();
         pane("w").RaiseBeforeNavigate(log_out);
         pane("w").RaiseLoadError();
       },
       true},
      {"the log-out page came",
       [&] {
         pane("w").RaiseBeforeNavigate(log_out);
         pane("w").RaiseLoadComplete();
       },
       false},
      {"a later page failed",
       [&] {
         pane("w").RaiseBeforeNavigate(log_out);
         pane("w").RaiseLoadComplete();
         pane("w").RaiseBeforeNavigate(other);
         pane("w").RaiseLoadError();
       },
       false},
      {"another tile was clicked first",
       [&] {
         form().b2Click(nullptr);
         pane("w").RaiseLoadError();
       },
       false},
      {"Home was clicked first",
       [&] {
         form().btn_gohomeClick(nullptr);
         pane("w").RaiseLoadError();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.boxes.clear();
    form().b8Click(nullptr);
    c.events();
    ASSERT_TRUE(RunUntil([&] { return !c.told || !boxes.boxes.empty(); }));
    Pump();
    if (c.told) {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_NE(boxes.boxes[0].text.find("您仍处于登录状态"), std::string::npos)
          << boxes.boxes[0].text;
      EXPECT_NE(boxes.boxes[0].text.find("再次点击“点此退出”"), std::string::npos)
          << boxes.boxes[0].text;
      EXPECT_FALSE(form().p_show->visible()) << "the farewell still covers the failure";
    } else {
      EXPECT_EQ(boxes.texts(), std::vector<std::string>{});
    }
    // Told once: a second failure of the same click says nothing more.
    pane("w").RaiseLoadError();
    Pump();
    EXPECT_LE(boxes.boxes.size(), 1u);
  }
}
