// The accessible objects of the frame's controls, through ATK as the
// screen reader's bridge uses it.
#include <atk/atk.h>

#include <string>
#include <vector>

#include "main_window_fixture.h"

namespace {

// Handler for ATK's "text-insert" signal, whose arguments are the position, the length and the
// text. The text is copied into the vector passed as `data`, so that vector has to live until the
// handler is disconnected.
void OnTextInsert(AtkText*, gint, gint, gchar* text, gpointer data) {
  static_cast<std::vector<std::string>*>(data)->push_back(text);
}

}  // namespace

TEST_F(MainWindowTest, TheClickActionRunsTheTilesHandlerOnceTheRequestIsAnswered) {
  AtkObject* b2 = form().b2->Accessible();
  EXPECT_EQ(atk_object_get_role(b2), ATK_ROLE_PUSH_BUTTON);
  EXPECT_STREQ(atk_object_get_name(b2), "云盘资源");
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(b2)), 1);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(b2), 0), "click");
  // Hidden while the side panel is open: nothing to click.
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(form().btn_show_zhuangbei->Accessible()), 0));

  form().Show();
  Pump();
  // The returned true says only that the request was accepted. The click itself comes later from
  // the main loop, so the pane has no navigation yet and the test has to spin until one appears.
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(b2), 0));
  EXPECT_TRUE(pane("w").navigations().empty());  // not inside the request
  ASSERT_TRUE(RunUntil([&] { return !pane("w").navigations().empty(); }));
  EXPECT_EQ(pane("w").navigations(), std::vector<std::string>{Portal("showlist.aspx?c=303")});
  EXPECT_EQ(CurrentSectionCaption, "云盘资源");
  EXPECT_FALSE(form().p_show->visible());
}

TEST_F(MainWindowTest, AClickPendingWhenTheWindowGoesClicksNothing) {
  form().Show();
  Pump();
  AtkObject* b1 = form().b1->Accessible();
  // The extra reference keeps the accessible object alive once the window has dropped its own, so
  // that its state and name can still be read below.
  g_object_ref(b1);
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(b1), 0));
  // No main loop turn lies between the request and this line, so the click is still waiting when
  // its control goes.
  form_.reset();
  Form1 = nullptr;
  Pump();  // the pending click finds its control gone
  AtkStateSet* states = atk_object_ref_state_set(b1);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_DEFUNCT));
  g_object_unref(states);
  EXPECT_EQ(atk_object_get_name(b1), nullptr);
  g_object_unref(b1);
}

TEST_F(MainWindowTest, TheStatusBarSaysEachNewTextAndItsNameFollows) {
  AtkObject* status = form().nowstate->Accessible();
  EXPECT_EQ(atk_object_get_role(status), ATK_ROLE_STATUSBAR);
  std::vector<std::string> inserted;
  g_signal_connect(status, "text-insert", G_CALLBACK(OnTextInsert), &inserted);
  form().wDownloadBegin(form().w);
  form().wDownloadComplete(form().w);
  form().wDownloadComplete(form().w);  // the same text again says nothing
  // Three calls give two entries: the vectors are compared whole, so a repeat of the loaded text
  // would fail here.
  EXPECT_EQ(inserted, (std::vector<std::string>{texts::kLoading, texts::kLoaded}));
  EXPECT_STREQ(atk_object_get_name(status), texts::kLoaded);
  // An end of -1 reads to the end of the text; the string returned belongs to the caller.
  gchar* text = atk_text_get_text(ATK_TEXT(status), 0, -1);
  EXPECT_STREQ(text, texts::kLoaded);
  g_free(text);
  g_signal_handlers_disconnect_by_data(status, &inserted);
}

TEST_F(MainWindowTest, TabFromTileToTileNamesTheNextTileOnce) {
  form().Show();
  Pump();
  // Done before the handler is connected, so that opening the section adds nothing to `inserted`.
  form().b2Click(form().b2);  // the open section: 云盘资源
  AtkObject* location = form().url->Accessible();
  std::vector<std::string> inserted;
  g_signal_connect(location, "text-insert", G_CALLBACK(OnTextInsert), &inserted);
  auto focus = [&](platform::GraphicControl* control) {
    control->parent()->SetFocusedControl(control);
    gtk_window_set_focus(form().window(), control->parent()->surface());
  };
  focus(form().b3);
  focus(form().b4);
  focus(form().btn_gohome);  // off the tiles: the open section again
  EXPECT_EQ(inserted, (std::vector<std::string>{"上传分享", "今日排行", "云盘资源"}))
      << "no step back to the section between two tiles";
  g_signal_handlers_disconnect_by_data(location, &inserted);
}
