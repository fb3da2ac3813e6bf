/*
 * Builds the find box and runs its searches through the WebKit find controller of the current
 * view. A change of the text starts a search; the engine's signals then bring the total, and a
 * script run in the page brings the place of the selected match, each at its own time. Both end in
 * ShowCount, which words the label from the shared matches_, current_ and searched_. Work that
 * finishes later, such as the idle re-layout and the script's answer, has to cope with a bar that
 * is gone or has moved to another view.
 */
#include "browser/overlays/find_bar.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>

#include "browser/page_scripts/find_match.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// Limits both the count and the search; a larger total is shown as "1000 多项".
constexpr guint kMaxMatches = 1000;
constexpr guint32 kOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// The swapped connection passes `self` as the handler's first argument, which is why the click
// handlers take a FindBar*. Without focus on click, the keyboard stays in the text field while the
// user steps with the mouse.
GtkWidget* Button(const char* label, const char* tooltip, GCallback clicked, gpointer self) {
  GtkWidget* button = gtk_button_new_with_label(label);
  if (tooltip) gtk_widget_set_tooltip_text(button, tooltip);
  gtk_widget_set_focus_on_click(button, FALSE);
  g_signal_connect_swapped(button, "clicked", clicked, self);
  return button;
}

}  // namespace

FindBar::FindBar(std::function<void(const std::string&)> announce)
    : announce_(std::move(announce)) {
  // Takes over the new widget's floating reference, so the box lives as long as this object even
  // when it is removed from its parent.
  box_ = support::GRef<GtkWidget>::Sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4));
  GtkWidget* box = box_.get();
  gtk_widget_set_name(box, "find-bar");
  gtk_widget_set_halign(box, GTK_ALIGN_END);
  gtk_widget_set_valign(box, GTK_ALIGN_START);
  gtk_widget_set_margin_end(box, kMarginEnd);
  support::GRef<GtkCssProvider> css = support::GRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(
      css.get(),
      "#find-bar { background-color: #f2f2f2; border: 1px solid #8a8a8a; border-top: none;"
      " border-radius: 0 0 4px 4px; padding: 4px 6px; }",
      -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(box), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  entry_ = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), "查找");
  // The placeholder is not a name: screen readers would call the field nothing.
  atk_object_set_name(gtk_widget_get_accessible(entry_), "查找");
  g_signal_connect_swapped(entry_, "changed", G_CALLBACK(+[](FindBar* self) { self->Search(); }),
                           this);
  g_signal_connect_swapped(entry_, "activate", G_CALLBACK(+[](FindBar* self) { self->Step(true); }),
                           this);
  g_signal_connect(entry_, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer self) {
                     auto* bar = static_cast<FindBar*>(self);
                     if (key->keyval == GDK_KEY_Escape) {
                       bar->Close();
                       return gboolean(TRUE);
                     }
                     // Shift+Enter has to be consumed here, or the entry would also emit
                     // "activate" and step forward. Plain Enter falls through to that signal.
                     if ((key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter) &&
                         (key->state & GDK_SHIFT_MASK)) {
                       bar->Step(false);
                       return gboolean(TRUE);
                     }
                     return gboolean(FALSE);
                   }),
                   this);
  count_ = gtk_label_new("");
  // A fixed least width keeps the buttons from moving as short counts change.
  gtk_label_set_width_chars(GTK_LABEL(count_), 13);

  previous_ = Button("上一个", "上一个匹配项 (Shift+F3)",
                     G_CALLBACK(+[](FindBar* self) { self->Step(false); }), this);
  next_ = Button("下一个", "下一个匹配项 (F3)",
                 G_CALLBACK(+[](FindBar* self) { self->Step(true); }), this);
  close_ = Button("×", "关闭查找 (Esc)", G_CALLBACK(+[](FindBar* self) { self->Close(); }), this);
  gtk_widget_set_halign(close_, GTK_ALIGN_END);
  grid_ = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(grid_), 4);
  gtk_grid_set_row_spacing(GTK_GRID(grid_), 4);
  gtk_container_add(GTK_CONTAINER(box), grid_);
  // All parts share one cell for now: Arrange only changes the properties of existing grid
  // children, so they have to be attached first.
  for (GtkWidget* part : {entry_, count_, previous_, next_, close_})
    gtk_grid_attach(GTK_GRID(grid_), part, 0, 0, 1, 1);
  Arrange(false);
  gtk_widget_show_all(box);
  // Set after the show_all above, which would otherwise skip the box. From here on a show_all on
  // the window leaves the closed box hidden.
  gtk_widget_set_no_show_all(box, TRUE);
  gtk_widget_hide(box);
}

// In one row: the field, the count, previous, next, close. Where the pane
// is too narrow for that (the side panel), in three: the field and close,
// previous and next, the count, so that all of it stays inside the pane.
void FindBar::Arrange(bool narrow) {
  narrow_ = narrow;
  struct Place {
    GtkWidget* part;
    int left, top, width;
  };
  const Place one_row[] = {{entry_, 0, 0, 1},
                           {count_, 1, 0, 1},
                           {previous_, 2, 0, 1},
                           {next_, 3, 0, 1},
                           {close_, 4, 0, 1}};
  const Place three_rows[] = {{entry_, 0, 0, 1},
                              {close_, 1, 0, 1},
                              {previous_, 0, 1, 1},
                              {next_, 1, 1, 1},
                              {count_, 0, 2, 2}};
  // Moving the parts by their child properties keeps them in the grid, so the field does not lose
  // its text or the keyboard.
  for (const Place& p : narrow ? three_rows : one_row)
    gtk_container_child_set(GTK_CONTAINER(grid_), p.part, "left-attach", p.left, "top-attach",
                            p.top, "width", p.width, nullptr);
  gtk_label_set_xalign(GTK_LABEL(count_), narrow ? 0.0f : 0.5f);
  // In three rows the field takes the width of the button below it.
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), narrow ? 1 : kFieldChars);
  gtk_widget_set_hexpand(entry_, narrow);
  gtk_widget_set_margin_end(box_.get(), narrow ? 0 : kMarginEnd);
}

// Adds the natural widths of the five parts to 16 + 16 for margin and chrome and 4 for each part,
// so 52 pixels on top of the parts. The row has only four gaps, which leaves 4 pixels to spare.
int FindBar::OneRowWidth() const {
  int width = kMarginEnd + kChrome;
  for (GtkWidget* part : {entry_, count_, previous_, next_, close_}) {
    int natural = 0;
    gtk_widget_get_preferred_width(part, nullptr, &natural);
    width += natural + 4;
  }
  return width;
}

void FindBar::FitWidth(int pane_width) {
  // Measured in one row (the field is narrower in three).
  if (!narrow_) one_row_width_ = OneRowWidth();
  // In three rows this compares with the width last measured in one row. If that was 500, a pane
  // of 499 gets three rows and one of 500 a single row.
  const bool narrow = pane_width < one_row_width_;
  if (narrow == narrow_ || fit_idle_) return;
  // Not from inside the pane's allocation: the new rows ask for a new one.
  fit_idle_ = g_idle_add(
      +[](gpointer data) {
        auto* self = static_cast<FindBar*>(data);
        // The source ends with the return below, so the destructor must not find its id any more.
        self->fit_idle_ = 0;
        self->Arrange(!self->narrow_);
        return gboolean(G_SOURCE_REMOVE);
      },
      this);
}

// The idle source and the signal handlers hold a plain pointer to this object, so they go before
// the box. Emptying the shared pointer tells script answers still under way that the bar is gone.
FindBar::~FindBar() {
  if (fit_idle_) g_source_remove(fit_idle_);
  MarkView(false);
  *self_ = nullptr;
  find_signals_.clear();
  gtk_widget_destroy(box_.get());
}

// Marks are counted per content manager, so each bar adds at most one and takes back exactly that
// one. marked_ remembers the manager that was marked, since view_ may have changed by the time of
// unmarking. With two bars on one manager the count is 2, and closing one leaves the style in
// place for the other.
void FindBar::MarkView(bool marked) {
  if (!marked) {
    if (marked_)
      UnmarkSelectedMatch(std::exchange(marked_, support::GRef<WebKitUserContentManager>()).get());
    return;
  }
  if (marked_ || !view_) return;
  marked_ = support::GRef<WebKitUserContentManager>::Share(
      webkit_web_view_get_user_content_manager(view_.get()));
  MarkSelectedMatch(marked_.get());
}

WebKitFindController* FindBar::Controller() const {
  return view_ ? webkit_web_view_get_find_controller(view_.get()) : nullptr;
}

void FindBar::SetView(WebKitWebView* view) {
  // The same view again keeps the running search and its count.
  if (view == view_.get()) return;
  find_signals_.clear();
  // Read before the old mark is taken off, so that an open bar marks its new page too.
  const bool marked = static_cast<bool>(marked_.get());
  MarkView(false);
  view_ = support::GRef<WebKitWebView>::Share(view);
  if (marked) MarkView(true);
  matches_ = current_ = 0;
  if (WebKitFindController* find = Controller()) {
    find_signals_.emplace_back(find,
                               g_signal_connect(find, "found-text", G_CALLBACK(OnFound), this));
    find_signals_.emplace_back(
        find, g_signal_connect(find, "failed-to-find-text", G_CALLBACK(OnNotFound), this));
    find_signals_.emplace_back(
        find, g_signal_connect(find, "counted-matches", G_CALLBACK(OnCounted), this));
  }
  // An open bar repeats its text in the new page; a closed one leaves the page alone.
  if (open()) Search();
}

// The box's own visible flag is the open state; it does not depend on whether the widgets around
// the box are shown.
bool FindBar::open() const { return gtk_widget_get_visible(box_.get()); }

void FindBar::Open() {
  MarkView(true);
  gtk_widget_show(box_.get());
  gtk_widget_grab_focus(entry_);
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
}

void FindBar::Close() {
  // Without this, closing a closed bar would still pull the keyboard to the page.
  if (!open()) return;
  gtk_widget_hide(box_.get());
  MarkView(false);
  if (WebKitFindController* find = Controller()) webkit_find_controller_search_finish(find);
  if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
}

void FindBar::Step(bool forward) {
  WebKitFindController* find = Controller();
  // On a closed bar or an empty field this only opens the box; the step itself takes another call.
  if (!open() || !find || !*gtk_entry_get_text(GTK_ENTRY(entry_))) {
    Open();
    return;
  }
  // Zero also means that no answer has come yet, so a step right after typing does nothing.
  if (matches_ == 0) return;
  if (forward)
    webkit_find_controller_search_next(find);
  else
    webkit_find_controller_search_previous(find);
}

void FindBar::Search() {
  WebKitFindController* find = Controller();
  const std::string text = gtk_entry_get_text(GTK_ENTRY(entry_));
  // Besides clearing the count, zero makes AskPosition's callback drop a late place for the
  // previous text. The label keeps its old words until the engine answers, unless there is nothing
  // to search.
  matches_ = current_ = 0;
  searched_ = false;
  if (!find) return ShowCount();
  // Done before the test for empty text, so that clearing the field ends the old search as well.
  webkit_find_controller_search_finish(find);
  if (text.empty()) return ShowCount();
  // The count gives the total, while the search selects a match and leads to its place.
  webkit_find_controller_count_matches(find, text.c_str(), kOptions, kMaxMatches);
  webkit_find_controller_search(find, text.c_str(), kOptions, kMaxMatches);
}

void FindBar::OnFound(WebKitFindController*, guint count, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  bar->searched_ = true;
  // The count of a step is not the number of matches; counted-matches is.
  if (bar->matches_ == 0) bar->matches_ = count > 0 ? count : 1;
  bar->AskPosition();
}

// The engine selects the match it shows but does not say which one it is:
// the page tells, counting the matches before the selection.
void FindBar::AskPosition() {
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  // Passed as an argument that the script reads as `text`, so quotes in it cannot change the
  // script.
  g_variant_builder_add(&args, "{sv}", "text",
                        g_variant_new_string(gtk_entry_get_text(GTK_ENTRY(entry_))));
  // The callback owns this heap copy and frees it on every path. Being weak, it does not keep the
  // bar's pointer alive.
  auto* asked = new std::weak_ptr<FindBar*>(self_);
  webkit_web_view_call_async_javascript_function(
      view_.get(), kMatchPlaceScript, -1, g_variant_builder_end(&args), "velmaro-find", nullptr,
      nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::weak_ptr<FindBar*>> asked(static_cast<std::weak_ptr<FindBar*>*>(data));
        auto value =
            support::GRef<JSCValue>::Adopt(webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, nullptr));
        // A failed call or an answer that is no number counts as 0, the script's own answer when
        // nothing is selected.
        const int position =
            value && jsc_value_is_number(value.get()) ? jsc_value_to_int32(value.get()) : 0;
        auto bar = asked->lock();
        // Drops the answer when the bar is gone or now shows another view.
        if (!bar || !*bar || (*bar)->view_.get() != WEBKIT_WEB_VIEW(view)) return;
        FindBar* self = *bar;
        if (self->matches_ == 0) return;  // a newer search found nothing meanwhile
        // The script counts by its own rules and may differ from the engine, so the place is kept
        // between 1 and the total: with 7 matches, 9 becomes 7 and 0 becomes 1.
        self->current_ = position > 0 ? std::min<unsigned>(position, self->matches_) : 1;
        self->ShowCount();
      },
      asked);
}

void FindBar::OnNotFound(WebKitFindController*, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  bar->matches_ = bar->current_ = 0;
  // Together with a total of 0 this makes ShowCount say that nothing was found, not leave the
  // label empty.
  bar->searched_ = true;
  bar->ShowCount();
}

// Can arrive before the match's place is known; current_ is then 0 and ShowCount leaves the label
// empty until AskPosition's answer.
void FindBar::OnCounted(WebKitFindController*, guint count, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  bar->matches_ = count;
  bar->ShowCount();
}

std::string FindBar::CountText() const { return gtk_label_get_text(GTK_LABEL(count_)); }

void FindBar::ShowCount() {
  std::string text;
  if (*gtk_entry_get_text(GTK_ENTRY(entry_))) {
    if (searched_ && matches_ == 0) {
      text = "没有找到";
    } else if (matches_ > 0 && current_ > 0) {
      // For example, match 3 of 7 gives "第 3 项，共 7 项", and a total of 1001 ends in "共 1000 多项".
      support::GChars line(matches_ > kMaxMatches
                               ? g_strdup_printf("第 %u 项，共 %u 多项", current_, kMaxMatches)
                               : g_strdup_printf("第 %u 项，共 %u 项", current_, matches_));
      text = line.get();
    }
  }
  // The label itself remembers the last text, so signals that change nothing are not announced
  // again.
  if (text == CountText()) return;
  gtk_label_set_text(GTK_LABEL(count_), text.c_str());
  // The count is read out as it changes: the reader's focus stays in the field.
  if (announce_ && !text.empty()) announce_(text);
}

}  // namespace browser
