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
  gtk_widget_add_events(page_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                   GDK_KEY_PRESS_MASK | GDK_SCROLL_MASK);
  gtk_container_add(GTK_CONTAINER(host_.get()), page_);
  gtk_widget_show(page_);
}

ScriptedPane::~ScriptedPane() {
  if (host_) gtk_widget_destroy(host_.get());
}

void ScriptedPane::Record(const std::string& call) {
  calls_.push_back(call);
  if (!refuse_next_.empty() && call.rfind(refuse_next_, 0) == 0) {
    refuse_next_.clear();
    throw BrowserError("the engine refused: " + call);
  }
}

void ScriptedPane::Navigate(const std::string& address) {
  engine_created_ = true;
  Record("Navigate " + address);
  history_.resize(position_);
  history_.push_back(address);
  position_ = history_.size();
}

void ScriptedPane::GoBack() {
  Record("GoBack");
  if (position_ < 2) throw BrowserError("there is no earlier page");
  --position_;
}

void ScriptedPane::GoForward() {
  Record("GoForward");
  if (position_ == 0 || position_ >= history_.size()) throw BrowserError("there is no later page");
  ++position_;
}

void ScriptedPane::Refresh() {
  Record("Refresh");
  if (position_ == 0) throw BrowserError("there is no page to reload");
}

Pane* ScriptedPane::Application() {
  Record("Application");
  engine_created_ = true;
  return this;
}

void ScriptedPane::PutVisible(bool visible) {
  Record(visible ? "PutVisible 1" : "PutVisible 0");
  engine_visible_ = visible;
}

std::string ScriptedPane::Location() const {
  return position_ == 0 ? std::string() : history_[position_ - 1];
}

std::vector<std::string> ScriptedPane::navigations() const {
  std::vector<std::string> out;
  for (const auto& call : calls_)
    if (call.rfind("Navigate ", 0) == 0) out.push_back(call.substr(9));
  return out;
}

BeforeNavigateArgs ScriptedPane::RaiseBeforeNavigate(BeforeNavigateArgs args) {
  if (OnBeforeNavigate2) OnBeforeNavigate2(args);
  return args;
}

void ScriptedPane::RaiseDownloadBegin() {
  if (OnDownloadBegin) OnDownloadBegin();
}

void ScriptedPane::RaiseDownloadComplete() {
  if (OnDownloadComplete) OnDownloadComplete();
}

void ScriptedPane::RaiseNavigateError() {
  if (OnNavigateError) OnNavigateError();
}

void ScriptedPane::RunCommand(PaneCommand command) {
  Record(std::string("Command ") + CommandName(command));
}

NewWindowArgs ScriptedPane::RaiseNewWindow(const std::string& url) {
  NewWindowArgs args;
  args.url = url;
  if (OnNewWindow2) OnNewWindow2(args);
  return args;
}

std::unique_ptr<Pane> ScriptedPaneFactory::Create(const std::string& name) {
  auto pane = std::make_unique<ScriptedPane>(name);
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
