// A browser pane as a windowed control of a form: the form places its host
// window; the pane's operations and events pass through.
#pragma once

#include <memory>

#include "browser/pane.h"
#include "platform/events.h"
#include "platform/win_control.h"

namespace platform {

class WebBrowser : public WinControl {
 public:
  WebBrowser(std::string name, std::unique_ptr<browser::Pane> pane);
  ~WebBrowser() override;

  void Navigate(const std::string& address) { pane_->Navigate(address); }
  void GoBack() { pane_->GoBack(); }
  void GoForward() { pane_->GoForward(); }
  void Refresh() { pane_->Refresh(); }
  // Creates the pane's engine if need be and returns the pane.
  browser::Pane* EnsureEngine() { return pane_->EnsureEngine(); }
  // The title of the page shown, empty while it has none.
  std::string Title() const { return pane_->Title(); }
  // Gives the keyboard focus to the pane's page.
  void SetFocus() { pane_->Focus(); }
  // Sets the engine's own visibility (not the pane's on screen).
  void SetEngineVisible(bool visible) { pane_->SetEngineVisible(visible); }
  // A pane whose page the user cannot open again tries a failed load again
  // by itself.
  void SetRetriesFailedLoads(bool retries) { pane_->SetRetriesFailedLoads(retries); }
  // A pane of another website's pages runs them apart from the other panes'.
  void SetKeptApart(bool apart) { pane_->SetKeptApart(apart); }
  // Silences every page the pane shows.
  void SetMuted(bool muted) { pane_->SetMuted(muted); }
  // Drops the plain downloads that another pane asks for and saves.
  void SetDropsPlainDownloads(bool drops) { pane_->SetDropsPlainDownloads(drops); }
  // A key that no widget took (the form's frame passes its own on): runs
  // the pane's command for it and returns true; other keys: false.
  bool TakeKey(const browser::KeyStroke& key) { return pane_->TakeKey(key); }

  // The pane's events (BROWSER_PANE_EVENTS in pane.h), under the names a
  // layout binds, with this control as the sender.
#define PLATFORM_WEB_BROWSER_EVENT(pane_member, name, ...) PaneEvent<__VA_ARGS__> name;
  BROWSER_PANE_EVENTS(PLATFORM_WEB_BROWSER_EVENT)
#undef PLATFORM_WEB_BROWSER_EVENT

 private:
  std::unique_ptr<browser::Pane> pane_;
};

}  // namespace platform
