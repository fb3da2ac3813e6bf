// A pane without a web engine, for tests: it records every request made of
// it and raises the pane's events when a test tells it to.
#pragma once

#include <string>
#include <vector>

#include "browser/pane.h"
#include "support/gobject_ref.h"

typedef struct _GtkWidget GtkWidget;

namespace browser {

class ScriptedPane : public Pane {
 public:
  explicit ScriptedPane(std::string name);
  ~ScriptedPane() override;

  void Navigate(const std::string& address) override;
  void GoBack() override;
  void GoForward() override;
  void Refresh() override;
  Pane* Application() override;
  void PutVisible(bool visible) override;
  bool EngineVisible() const override { return engine_visible_; }
  void SetMuted(bool muted) override { muted_ = muted; }
  bool muted() const { return muted_; }
  void SetDropsPlainDownloads(bool drops) override { drops_plain_downloads_ = drops; }
  bool drops_plain_downloads() const { return drops_plain_downloads_; }
  GtkWidget* Host() const override { return host_.get(); }
  std::string Location() const override;
  // Recorded as "Command <name>" (see CommandName).
  void RunCommand(PaneCommand command) override;
  void SetRetriesFailedLoads(bool retries) override { retries_failed_loads_ = retries; }
  bool retries_failed_loads() const { return retries_failed_loads_; }

  // --- for tests ---
  const std::string& name() const { return name_; }
  // Every call made of the pane, in order: "Navigate <address>", "GoBack",
  // "GoForward", "Refresh", "Application", "PutVisible 0|1", "Command Reload", ...
  const std::vector<std::string>& calls() const { return calls_; }
  std::vector<std::string> navigations() const;  // addresses passed to Navigate
  void ClearCalls() { calls_.clear(); }
  bool engine_created() const { return engine_created_; }
  // The widget that stands for the page: a descendant of the host window.
  GtkWidget* page() const { return page_; }

  // Makes the next call of `what` ("Navigate", "GoBack", ...) throw.
  void RefuseNext(const std::string& what) { refuse_next_ = what; }

  // Raise the pane's events as the engine would.
  BeforeNavigateArgs RaiseBeforeNavigate(BeforeNavigateArgs args);
  void RaiseDownloadBegin();
  void RaiseDownloadComplete();
  void RaiseNavigateError();
  NewWindowArgs RaiseNewWindow(const std::string& url = {});

 private:
  void Record(const std::string& call);

  std::string name_;
  support::GRef<GtkWidget> host_;
  GtkWidget* page_ = nullptr;  // owned by host_
  std::vector<std::string> calls_;
  std::vector<std::string> history_;
  std::size_t position_ = 0;  // index into history_ + 1; 0 = no page
  bool engine_created_ = false;
  bool engine_visible_ = true;
  bool muted_ = false;
  bool drops_plain_downloads_ = false;
  bool retries_failed_loads_ = false;
  std::string refuse_next_;
};

class ScriptedPaneFactory : public PaneFactory {
 public:
  std::unique_ptr<Pane> Create(const std::string& name) override;
  // The panes made so far, by layout name (valid while their window lives).
  ScriptedPane* Find(const std::string& name) const;

 private:
  std::vector<ScriptedPane*> made_;
};

}  // namespace browser
