/*
 * Stands in for a web engine in memory. Requests that pass the base class's checks are logged, and
 * those that load a page also join a queue. One idle source on the GLib main loop takes the queue
 * a load at a time, raises the pane's events and moves a position through a history list, so a
 * request returns before its events arrive. Tests can also raise events directly, without going
 * through the queue.
 */
#include "browser/scripted_pane.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace browser {

ScriptedPane::ScriptedPane(std::string name) : name_(std::move(name)) {
  // Same widget shape as the real engine: a host with its own window and
  // the page widget inside it.
  host_ = support::GRef<GtkWidget>::Sink(gtk_event_box_new());
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(host_.get()), TRUE);
  gtk_widget_set_name(host_.get(), (name_ + "-host").c_str());
  page_ = gtk_drawing_area_new();
  gtk_widget_set_name(page_, (name_ + "-page").c_str());
  gtk_widget_set_can_focus(page_, TRUE);
  gtk_widget_add_events(page_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                   GDK_KEY_PRESS_MASK | GDK_SCROLL_MASK);
  gtk_container_add(GTK_CONTAINER(host_.get()), page_);
  gtk_widget_show(page_);
}

ScriptedPane::~ScriptedPane() {
  // The idle callback holds a bare pointer to this pane, so a source left running would call into
  // freed memory.
  if (source_) g_source_remove(source_);
  if (host_) gtk_widget_destroy(host_.get());
}

ScriptedPane* ScriptedPane::Of(Pane* pane) { return dynamic_cast<ScriptedPane*>(pane); }

// Logs first and throws second, so a refused call still shows in calls(). The refusal matches by
// prefix and is used up at once: after RefuseNext("Navigate"), the next "Navigate <address>"
// throws and the one after it passes. Callers record before they schedule, so a refused request
// queues nothing.
void ScriptedPane::Record(const std::string& call) {
  calls_.push_back(call);
  if (!refuse_next_.empty() && call.rfind(refuse_next_, 0) == 0) {
    refuse_next_.clear();
    throw BrowserError("the engine refused: " + call);
  }
}

void ScriptedPane::NavigateImpl(const std::string& address) {
  Record("Navigate " + address);
  Schedule({Move::Open, address});
}

void ScriptedPane::GoBackImpl() {
  Record("GoBack");
  // position_ counts from one, so the current page is at position_ - 1 and the one before it at
  // position_ - 2. At position 3 this reads history_[1]. CanGoBackImpl demands at least 2, which
  // keeps the index in range.
  Schedule({Move::Back, history_[position_ - 2]});
}

void ScriptedPane::GoForwardImpl() {
  Record("GoForward");
  Schedule({Move::Forward, history_[position_]});
}

void ScriptedPane::RefreshImpl() {
  Record("Refresh");
  Schedule({Move::Reload, Location()});
}

// Loads run from the main loop, after the request has returned, as the
// engine's do.
void ScriptedPane::Schedule(Load load) {
  pending_.push_back(std::move(load));
  // One source serves the whole queue; a load added while it exists just waits its turn.
  if (source_) return;
  source_ = g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<ScriptedPane*>(data);
        // RaiseNewWindow can empty the queue while the source is still waiting.
        if (!self->pending_.empty()) {
          // Taken off the queue before it runs, because event handlers may add loads or clear the
          // queue. source_ is still set then, so an added load is picked up by the check below.
          Load load = std::move(self->pending_.front());
          self->pending_.pop_front();
          self->RunLoad(load);
          if (!self->pending_.empty()) return G_SOURCE_CONTINUE;
        }
        self->source_ = 0;
        return G_SOURCE_REMOVE;
      },
      this);
}

void ScriptedPane::RunLoad(const Load& load) {
  BeforeNavigateArgs args;
  args.url = load.url;
  Raise(OnBeforeNavigate, args);
  // A cancelled load raises neither begin nor complete and leaves the history as it was.
  if (args.cancel) return;
  Raise(OnLoadBegin);
  switch (load.move) {
    case Move::Open:
      // Opening a page drops the forward entries. With three entries and position 2, the third is
      // cut, the new address takes its place and position becomes 3.
      history_.resize(position_);
      history_.push_back(load.url);
      position_ = history_.size();
      break;
    case Move::Back: --position_; break;
    case Move::Forward: ++position_; break;
    case Move::Reload: break;
  }
  Raise(OnLoadComplete);
}

Pane* ScriptedPane::EnsureEngineImpl() {
  Record("EnsureEngine");
  return this;
}

void ScriptedPane::FocusImpl() { gtk_widget_grab_focus(page_); }

void ScriptedPane::SetEngineVisibleImpl(bool visible) {
  Record(visible ? "SetEngineVisible 1" : "SetEngineVisible 0");
  gtk_widget_set_visible(page_, visible);
}

std::string ScriptedPane::LocationImpl() const {
  return position_ == 0 ? std::string() : history_[position_ - 1];
}

std::vector<std::string> ScriptedPane::navigations() const {
  std::vector<std::string> out;
  // A refused navigation is listed too, since it was logged before the throw. The prefix with its
  // space is nine characters long, hence substr(9).
  for (const auto& call : calls_)
    if (call.rfind("Navigate ", 0) == 0) out.push_back(call.substr(9));
  return out;
}

BeforeNavigateArgs ScriptedPane::RaiseBeforeNavigate(BeforeNavigateArgs args) {
  Raise(OnBeforeNavigate, args);
  return args;
}

void ScriptedPane::RaiseLoadBegin() { Raise(OnLoadBegin); }

void ScriptedPane::RaiseLoadComplete() { Raise(OnLoadComplete); }

void ScriptedPane::RaiseLoadError() { Raise(OnLoadError); }

void ScriptedPane::RaiseTitleChange(std::string title) {
  // Stored before the event, so that a handler calling Title() already gets the new one.
  title_ = std::move(title);
  Raise(OnTitleChange, title_);
}

void ScriptedPane::RaiseStatusNote(std::string note) { Raise(OnStatusNote, note); }

void ScriptedPane::RunCommandImpl(PaneCommand command) {
  Record(std::string("Command ") + CommandName(command));
}

NewWindowArgs ScriptedPane::RaiseNewWindow(const std::string& url) {
  NewWindowArgs args;
  args.url = url;
  Raise(OnNewWindow, args);
  if (args.cancel || !args.pane) return args;
  if (ScriptedPane* target = Of(args.pane)) {
    // A fresh view for the pop-up: the target's history starts again.
    target->history_.clear();
    target->position_ = 0;
    // Queued loads belong to the history just cleared: a leftover Back would step position_ below
    // zero.
    target->pending_.clear();
    if (!url.empty()) target->Schedule({Move::Open, url});
  }
  return args;
}

std::unique_ptr<Pane> ScriptedPaneFactory::Create(const std::string& name) {
  auto pane = std::make_unique<ScriptedPane>(name);
  // The caller owns the pane; this list keeps only a bare pointer for Find.
  made_.push_back(pane.get());
  return pane;
}

ScriptedPane* ScriptedPaneFactory::Find(const std::string& name) const {
  // The latest pane of that name: a test may build several windows in turn.
  auto it = std::find_if(made_.rbegin(), made_.rend(),
                         [&](ScriptedPane* p) { return p->name() == name; });
  return it == made_.rend() ? nullptr : *it;
}

}  // namespace browser
