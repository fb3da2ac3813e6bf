/*
 * Builds the main window from its layout text and compares the controls with the declared values,
 * then feeds in broken layouts and expects errors that name the line. Later tests follow label
 * captions and temporary notes, and errors thrown by handlers until they end up in a message box.
 * The window tests drive scripted panes through the fixture, while the error box tests share the
 * one Application instance, so they compare its box counter with a value taken beforehand. Events
 * and notes move on only while the main loop runs, hence the pumping and waiting between steps.
 */
#include <gtest/gtest.h>

#include <regex>

#include "box_answerer.h"
#include "main_window_fixture.h"
#include "platform/application.h"

// ---- The built-in layout ----

TEST_F(MainWindowTest, TheLayoutBuildsTheWindowAsDeclared) {
  // `visible` is the control's own flag and not whether it can be seen: w2 is expected to be true
  // although Panel1, the panel that keeps it out of sight, is false.
  struct Case {
    const char* name;
    platform::Rect bounds;
    bool visible;
    platform::Cursor cursor;
    const char* hint;  // nullptr: shows none
  } cases[] = {
      {"img_main", {0, 0, 929, 681}, true, platform::Cursor::Default, nullptr},
      {"btn_close", {903, 2, 21, 20}, true, platform::Cursor::HandPoint, nullptr},
      {"btn_zuixiaohua", {879, 4, 20, 18}, true, platform::Cursor::HandPoint, nullptr},
      {"b1", {32, 24, 73, 89}, true, platform::Cursor::HandPoint, "点此登陆"},
      {"b7", {720, 24, 73, 81}, true, platform::Cursor::HandPoint, "我要注册"},
      {"b8", {832, 24, 71, 84}, true, platform::Cursor::HandPoint, "点此退出"},
      {"btn_show_zhuangbei",
       {886, 120, 40, 25},
       false,
       platform::Cursor::HandPoint,
       "显示教学装备"},
      {"btn_shuaxin", {685, 120, 36, 25}, true, platform::Cursor::HandPoint, "刷新本页"},
      {"btn_gohome", {8, 121, 34, 25}, true, platform::Cursor::HandPoint, "返回首页"},
      {"url", {280, 125, 377, 13}, true, platform::Cursor::Default, nullptr},
      {"nowstate", {8, 646, 697, 17}, true, platform::Cursor::Default, nullptr},
      {"p_right", {720, 152, 208, 479}, true, platform::Cursor::Default, nullptr},
      {"right", {4, -2, 208, 479}, true, platform::Cursor::Default, nullptr},
      {"btn_guanright", {176, -2, 34, 41}, true, platform::Cursor::HandPoint, nullptr},
      {"w_company", {8, 51, 198, 431}, true, platform::Cursor::Default, nullptr},
      {"w", {2, 152, 720, 479}, true, platform::Cursor::Default, nullptr},
      {"Panel1", {744, 232, 145, 137}, false, platform::Cursor::Default, nullptr},
      {"w2", {18, 32, 97, 73}, true, platform::Cursor::Default, nullptr},
      {"p_show", {0, 152, 721, 478}, true, platform::Cursor::Default, nullptr},
      {"w_show", {1, 1, 719, 476}, true, platform::Cursor::Default, nullptr},
  };
  for (const auto& c : cases) {
    auto* control = form().Find<platform::Control>(c.name);
    EXPECT_EQ(control->bounds(), c.bounds) << c.name;
    EXPECT_EQ(control->visible(), c.visible) << c.name;
    EXPECT_EQ(control->cursor(), c.cursor) << c.name;
    if (c.hint) {
      // An ASSERT and not an EXPECT, because the next line dereferences the pointer; a missing
      // hint ends the test here.
      ASSERT_NE(control->ShownHint(), nullptr) << c.name;
      EXPECT_EQ(*control->ShownHint(), c.hint) << c.name;
    } else {
      EXPECT_EQ(control->ShownHint(), nullptr) << c.name;
    }
  }
  EXPECT_EQ(form().url->caption(), "");
  EXPECT_EQ(form().nowstate->caption(),
            std::string("Velmaro--资源平台[ http://") + build_config::kSiteDisplayHost + " ]");
  EXPECT_EQ(form().nowstate->font().colour, (platform::Colour{0, 128, 128}));
  EXPECT_EQ(form().url->font().colour, (platform::Colour{0, 0, 0}));
  EXPECT_EQ(form().url->font().name, "MS Sans Serif");
  EXPECT_EQ(form().url->font().height_px, 11);
  // Windowed children in layout order: the side panel lowest, the overlay on top.
  std::vector<std::string> windowed;
  for (auto* control : form().controls())
    if (control->IsWindowed()) windowed.push_back(control->name());
  EXPECT_EQ(windowed, (std::vector<std::string>{"p_right", "w", "Panel1", "p_show"}));
}

// Hides and shows the lowest and the topmost child again. If showing a window simply raised it,
// p_right would come back above w and p_show above both, giving w, p_right, p_show instead of
// p_right, w, p_show.
TEST_F(MainWindowTest, WindowedChildrenStayInLayoutOrderWhenShownAgain) {
  form().Show();
  Pump();
  auto order = [&] {
    // Stacking of the form's child windows, bottom first.
    std::vector<std::string> names;
    // Goes up from w's own GdkWindow to its parent, so that the list below holds the windows w is
    // stacked among.
    GdkWindow* parent = gtk_widget_get_window(form().w->handle());
    parent = gdk_window_get_parent(parent);
    GList* children = gdk_window_get_children(parent);  // top first
    // GDK lists the children from the top down, so walking from the last entry backwards yields
    // them bottom first.
    for (GList* l = g_list_last(children); l; l = l->prev) {
      gpointer widget = nullptr;
      // The user data of a GdkWindow is the widget it belongs to. Comparing it with the handles of
      // the three named controls leaves out the windows of other widgets.
      gdk_window_get_user_data(GDK_WINDOW(l->data), &widget);
      for (const char* name : {"p_right", "w", "p_show"})
        if (widget == form().Find<platform::WinControl>(name)->handle()) names.push_back(name);
    }
    // Frees the list alone; the windows in it are not owned by the caller.
    g_list_free(children);
    return names;
  };
  const std::vector<std::string> expected{"p_right", "w", "p_show"};
  EXPECT_EQ(order(), expected);
  form().p_right->SetVisible(false);
  form().p_show->SetVisible(false);
  form().p_right->SetVisible(true);
  form().p_show->SetVisible(true);
  Pump();
  EXPECT_EQ(order(), expected);
}

// ---- Broken layouts stop the window from being built ----

namespace {

const char* kFormLine = "Form1 TForm1 ClientWidth=929 ClientHeight=681 OnShow=FormShow\n";

}  // namespace

TEST(BrokenLayout, NamesTheOffendingLine) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {std::string(kFormLine) + "x TButton Parent=Form1\n", "line 2: unknown kind 'TButton'"},
      {std::string(kFormLine) + "x TImage Parent=Form1 Colour=red\n",
       "line 2: unknown property 'Colour' for TImage"},
      {std::string(kFormLine) + "x TImage Parent=p_right\n", "line 2: unknown parent 'p_right'"},
      {std::string(kFormLine) + "\nx TImage Parent=Form1 OnClick=NoSuchClick\n",
       "line 3: unknown handler 'NoSuchClick' for OnClick"},
      {std::string(kFormLine) + "x TImage Parent=Form1 OnClick=img_mainMouseDown\n",
       "line 2: handler 'img_mainMouseDown' does not fit the event OnClick"},
      {std::string(kFormLine) + "x TImage Parent=Form1 Left=ten\n",
       "line 2: property 'Left' needs a whole number, not 'ten'"},
      {std::string(kFormLine) + "x TImage Parent=Form1 Picture=missing.jpg\n",
       "line 2: built-in resource missing.jpg is missing"},
      {"Form1 TForm1 ClientWidth=929 ClientHeight=681 Sizeable=True\n",
       "line 1: unknown property 'Sizeable' for the form"},
  };
  for (const auto& c : cases) {
    browser::ScriptedPaneFactory panes;
    try {
      // The constructor has to throw, so reaching the next statement is the failure. The third
      // argument is the name that the message must begin with.
      TForm1 form(panes, c.text, "broken.layout");
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).rfind("broken.layout " + c.message, 0), 0u) << e.what();
    }
  }
}

// The form line alone declares none of the components the window needs, so construction has to
// fail even though that line is well formed.
TEST(BrokenLayout, AComponentTheWindowNeedsIsMissing) {
  browser::ScriptedPaneFactory panes;
  EXPECT_THROW(TForm1(panes, kFormLine, "short.layout"), std::runtime_error);
}

// ---- Labels ----

TEST_F(MainWindowTest, ANewTextRepaintsOnceAndTheSameTextNever) {
  // Counts repaint requests and not actual drawing, so the main loop need not run. The count goes
  // up by one for the new text, stays there through a hundred repeats, and goes up by one more
  // when the text is emptied.
  platform::Label& label = *form().url;
  const int before = label.repaint_requests();
  label.SetCaption("云盘资源");
  EXPECT_EQ(label.repaint_requests(), before + 1);
  for (int i = 0; i < 100; ++i) label.SetCaption("云盘资源");
  EXPECT_EQ(label.repaint_requests(), before + 1);
  label.SetCaption("");
  EXPECT_EQ(label.repaint_requests(), before + 2);
}

// A note stands in for the caption for a while and never hides a new caption.
TEST_F(MainWindowTest, ANoteShowsForAWhileAndGivesWayToANewCaption) {
  platform::Label& label = *form().nowstate;
  label.SetCaption("状态：加载完成！");
  label.ShowNote("已将网页交给浏览器“某浏览器”打开", 50);
  EXPECT_EQ(label.Shown(), "已将网页交给浏览器“某浏览器”打开");
  EXPECT_EQ(label.AccessibleName(), label.Shown());
  EXPECT_EQ(label.caption(), "状态：加载完成！") << "the caption is still the load status";
  label.SetCaption("状态：加载完成！");  // the same status again: the note stays
  EXPECT_EQ(label.Shown(), "已将网页交给浏览器“某浏览器”打开");
  // The note ends through the main loop, so the loop is turned here until the caption shows again.
  // The one-second limit keeps a note that never ends from hanging the test; the check after it
  // then fails.
  const gint64 until = g_get_monotonic_time() + G_USEC_PER_SEC;
  while (label.Shown() != label.caption() && g_get_monotonic_time() < until)
    g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(label.Shown(), "状态：加载完成！") << "the note ends by itself";

  // This note is given a far longer time than the first, so that the new caption, and not the
  // note's own end, is what removes it.
  label.ShowNote("另一条", 60000);
  label.SetCaption("状态：正在加载...");
  EXPECT_EQ(label.Shown(), "状态：正在加载...") << "a new status ends the note at once";
}

// ---- Errors that escape a handler ----

TEST(ErrorBox, AnEscapingErrorIsShownAndTheLoopGoesOn) {
  auto* app = platform::Application::Instance();
  const int shown = app->boxes_shown();
  box_text::BoxAnswerer answerer;
  bool after = false;
  // Invoke has to catch the exception itself: if it got out, the next line would not run and the
  // test would fail. By the time Invoke returns the box has been shown and closed again, as the
  // counter and the empty open_boxes() confirm.
  app->Invoke([] { throw std::runtime_error("页面无法打开"); });
  after = true;
  EXPECT_TRUE(after);
  EXPECT_EQ(app->boxes_shown(), shown + 1);
  ASSERT_EQ(answerer.boxes.size(), 1u);
  EXPECT_EQ(answerer.last().caption, "Velmaro资源平台");
  EXPECT_EQ(answerer.last().text, "页面无法打开");
  EXPECT_EQ(answerer.last().buttons, std::vector<std::string>{"确定"});
  EXPECT_TRUE(app->open_boxes().empty());
}

TEST(ErrorBox, AnErrorOfNoKnownTypeHasAChineseText) {
  box_text::BoxAnswerer answerer;
  // An int carries no what() text to show, so the box falls back to a fixed message.
  platform::Application::Instance()->Invoke([] { throw 42; });
  EXPECT_EQ(answerer.last().text, platform::Application::kUnknownError);
}

TEST(ErrorBox, AFailedStartIsReportedAsAnApplicationError) {
  auto* app = platform::Application::Instance();
  box_text::BoxAnswerer answerer;
  // Differs from an error that escapes a handler in its caption, "Application Error" in place of
  // "Velmaro资源平台".
  app->ShowFatalError("broken.layout line 2: unknown kind 'TButton'");
  EXPECT_EQ(answerer.last().caption, "Application Error");
}

// A pop-up whose address the main pane refuses: the catcher loads it and
// its handler passes the address on, so the error escapes inside the
// catcher's engine event.
TEST_F(MainWindowTest, AnErrorInsideAnEngineEventIsShownOnceTheEngineHasReturned) {
  auto* app = platform::Application::Instance();
  const int shown = app->boxes_shown();
  box_text::BoxAnswerer answerer;
  // The space in the host makes the main pane refuse the address. The two waits that follow are
  // separate steps: w2 first finishes loading, then the box is shown and closed from the main
  // loop.
  pane("w").RaiseNewWindow("http://bad host/");
  ASSERT_TRUE(RunUntil([&] { return !pane("w2").loading(); }));
  // Back from the engine's event, and no box has opened inside it (the
  // platform would have stopped the program).
  ASSERT_TRUE(
      RunUntil([&] { return app->boxes_shown() == shown + 1 && app->open_boxes().empty(); }));
  Pump();
  // The whole list is compared, so a second box for the same error would fail here.
  EXPECT_EQ(answerer.texts(), std::vector<std::string>{"无法打开此地址：http://bad host/"});
  EXPECT_TRUE(pane("w").navigations().empty());

  // The catcher and the main pane go on: the next pop-up reaches the main pane.
  browser::NewWindowArgs next = pane("w").RaiseNewWindow(Portal("next.aspx"));
  // The pop-up is handed to w2 as its host; the address reaches w afterwards, through w2's
  // handler, which is why the next line has to wait.
  EXPECT_EQ(next.pane, &pane("w2"));
  ASSERT_TRUE(RunUntil([&] { return pane("w").Location() == Portal("next.aspx"); }));
  EXPECT_EQ(pane("w").navigations(), std::vector<std::string>{Portal("next.aspx")});
  EXPECT_EQ(answerer.boxes.size(), 1u);
}

TEST(ErrorBoxDeathTest, NoBoxOpensWhileAnEngineCallbackIsOnTheStack) {
  // In this style the child process runs the test program anew up to the death test instead of
  // carrying on from a bare fork, which matters when libraries may have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        platform::Application::EngineCallback inside;
        platform::Application::Instance()->MessageBox("text", "caption",
                                                      platform::MessageBoxIcon::None);
      },
      "inside a browser engine callback");
}
