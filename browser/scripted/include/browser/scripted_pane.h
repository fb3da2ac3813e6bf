// A pane without a web engine, for tests: it records every request made of
// it, completes its loads itself from the main loop (before-navigate, begin,
// complete, as WebKit does), and raises the pane's events when a test tells
// it to.
#pragma once

#include <deque>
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

  // The scripted pane behind `pane`, or null when another engine made it.
  static ScriptedPane* Of(Pane* pane);

  bool muted() const { return muted_; }
  bool drops_plain_downloads() const { return drops_plain_downloads_; }
  bool retries_failed_loads() const { return retries_failed_loads_; }
  bool kept_apart() const { return kept_apart_; }

  // --- for tests ---
  const std::string& name() const { return name_; }
  // Every call that reached the engine, in order: "Navigate <address>",
  // "GoBack", "GoForward", "Refresh", "EnsureEngine", "SetEngineVisible 0|1",
  // "Command Reload", ... (see CommandName).
  // Requests the pane refused before the engine (see pane.h) are not here.
  const std::vector<std::string>& calls() const { return calls_; }
  std::vector<std::string> navigations() const;  // addresses passed to Navigate
  void ClearCalls() { calls_.clear(); }
  // The widget that stands for the page: a descendant of the host window.
  GtkWidget* page() const { return page_; }
  // True while loads are waiting for the main loop.
  bool loading() const { return !pending_.empty(); }

  // The page shown takes the title `title`, as the engine reports it.
  void RaiseTitleChange(std::string title);
  // Makes the next call of `what` ("Navigate", "GoBack", ...) throw.
  void RefuseNext(const std::string& what) { refuse_next_ = what; }

  // Raise the pane's events as the engine would.
  BeforeNavigateArgs RaiseBeforeNavigate(BeforeNavigateArgs args);
  void RaiseLoadBegin();
  void RaiseLoadComplete();
  void RaiseLoadError();
  void RaiseStatusNote(std::string note);
  // A page's request for a new window: when a handler hands back a scripted
  // pane, that pane loads the pop-up's address, as a fresh view would.
  NewWindowArgs RaiseNewWindow(const std::string& url = {});

 private:
  enum class Move { Open, Back, Forward, Reload };
  struct Load {
    Move move;
    std::string url;
  };

  void NavigateImpl(const std::string& address) override;
  bool CanGoBackImpl() const override { return position_ >= 2; }
  bool CanGoForwardImpl() const override { return position_ != 0 && position_ < history_.size(); }
  void GoBackImpl() override;
  void GoForwardImpl() override;
  void RefreshImpl() override;
  Pane* EnsureEngineImpl() override;
  void FocusImpl() override;
  void SetEngineVisibleImpl(bool visible) override;
  void SetMutedImpl(bool muted) override { muted_ = muted; }
  void SetDropsPlainDownloadsImpl(bool drops) override { drops_plain_downloads_ = drops; }
  GtkWidget* HostImpl() const override { return host_.get(); }
  std::string LocationImpl() const override;
  std::string TitleImpl() const override { return title_; }
  void RunCommandImpl(PaneCommand command) override;
  void SetRetriesFailedLoadsImpl(bool retries) override { retries_failed_loads_ = retries; }
  void SetKeptApartImpl(bool apart) override { kept_apart_ = apart; }

  void Record(const std::string& call);
  void Schedule(Load load);
  void RunLoad(const Load& load);

  std::string name_;
  support::GRef<GtkWidget> host_;
  GtkWidget* page_ = nullptr;  // owned by host_
  std::vector<std::string> calls_;
  std::vector<std::string> history_;
  std::size_t position_ = 0;  // index into history_ + 1; 0 = no page
  std::deque<Load> pending_;
  unsigned source_ = 0;  // the main-loop source that runs pending_
  bool muted_ = false;
  bool drops_plain_downloads_ = false;
  bool retries_failed_loads_ = false;
  bool kept_apart_ = false;
  std::string refuse_next_;
  std::string title_;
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
