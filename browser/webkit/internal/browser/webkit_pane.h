// The browser pane on WebKitGTK. Which of the view's signals raises which
// pane event (BROWSER_PANE_EVENTS, pane.h) is told at the signal's handler
// below and in load_failures.h.
//
// Keys and Ctrl+wheel reach the pane's host after the page has had them
// (WebKit hands back what the page did not handle); see pane_keys.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/load_failures.h"
#include "browser/pane.h"
#include "browser/pane_settings.h"
#include "browser/processes/early_web_process.h"
#include "browser/prompts.h"
#include "browser/stall_watch.h"
#include "support/gobject_ref.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitNavigationAction WebKitNavigationAction;
typedef struct _GCancellable GCancellable;
typedef struct _GdkEventKey GdkEventKey;
typedef struct _GdkEventScroll GdkEventScroll;
typedef struct _GdkEventButton GdkEventButton;

namespace browser {

class Engine;
class FindBar;
class FrameReports;
class HistoryKeys;
class ZoomIndicator;
class PaneNote;
class PaneNotice;
class PanePasswords;

class WebKitPane : public Pane {
 public:
  // Its views are `engine`'s; its pages ask the user through `prompts`.
  WebKitPane(std::string name, std::shared_ptr<Engine> engine, Prompts prompts,
             PaneSettings settings);
  ~WebKitPane() override;

  // The WebKit pane behind `pane`, or null when another engine made it.
  static WebKitPane* Of(Pane* pane);

  const std::string& name() const { return name_; }
  // The line at the foot of the page, for tests.
  const PaneNote& note() const { return *overlays_.note; }
  // True while the pane shows its own page for a failed load.
  bool shows_failure() const { return !failures_.failed_address().empty(); }
  // The view now hosted, or null before the engine is created.
  WebKitWebView* view() const { return view_.get(); }

 private:
  friend class StallWatch;
  friend class LoadFailures;
  struct PendingDecision;

  void NavigateImpl(const std::string& address) override;
  bool CanGoBackImpl() const override;
  bool CanGoForwardImpl() const override;
  void GoBackImpl() override;
  void GoForwardImpl() override;
  void RefreshImpl() override;
  Pane* EnsureEngineImpl() override;
  void FocusImpl() override;
  void SetEngineVisibleImpl(bool visible) override;
  void SetMutedImpl(bool muted) override;
  void SetDropsPlainDownloadsImpl(bool drops) override;
  GtkWidget* HostImpl() const override { return host_.get(); }
  std::string LocationImpl() const override;
  std::string TitleImpl() const override;
  void RunCommandImpl(PaneCommand command) override;
  void SetRetriesFailedLoadsImpl(bool retries) override;
  void SetKeptApartImpl(bool apart) override { choices_.kept_apart = apart; }

  WebKitWebView* EnsureView();
  support::GRef<WebKitWebView> MakeView(WebKitWebView* related);
  void HostView(support::GRef<WebKitWebView> fresh, WebKitWebView* requesting);
  void RetireView(WebKitWebView* requesting);
  void ExpectOwnRequest(std::string uri);
  static void MakeDeferredEngines();

  // Signal handlers of the hosted view, and the pane events they raise.
  // "decide-policy": OnBeforeNavigate, for the navigation actions of the top
  // page and of its frames (WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION);
  // new-window actions raise nothing here, they lead to "create".
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, int type, gpointer self);
  // "load-changed": OnLoadBegin at WEBKIT_LOAD_STARTED (top page only: WebKit
  // reports no load events for frames); at WEBKIT_LOAD_FINISHED,
  // OnLoadComplete for a load that did not fail, else OnLoadError
  // ("load-failed", load_failures.h). An error status (404, 500, ...) with an empty
  // body counts as failed.
  static void OnLoadChanged(WebKitWebView*, int event, gpointer self);
  // "create": OnNewWindow.
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static gboolean OnHostKey(GtkWidget*, GdkEventKey* key, gpointer self);
  void ListenToHistoryKeys();
  static gboolean OnHostScroll(GtkWidget*, GdkEventScroll* scroll, gpointer self);

  bool DecideNavigation(WebKitPolicyDecision* decision);
  void FinishNavigation(PendingDecision& pending, bool reports_flushed);
  void RefuseFileAddress(WebKitPolicyDecision* decision);
  // True when `uri` is not for a pane: the decision is taken and the user told.
  bool RefuseOutsideAddress(WebKitPolicyDecision* decision, WebKitNavigationAction* action,
                            const std::string& uri);
  // True when `uri` is a data: address after a click on a link there:
  // refused, as the engine refuses file: ones, and told (see below).
  bool RefuseClickedLocalData(WebKitPolicyDecision* decision, const std::string& uri);
  // Clicks on links to file:, data: and blob: addresses, which the engine
  // mostly drops before asking, are told at the foot of the pane clicked.
  void ListenToUnopenableClicks();
  GtkWidget* NewWindow(WebKitWebView* requesting, WebKitNavigationAction* action);
  void Reload(bool bypass_cache);
  void SetZoom(double level);

  // Issues `request` now and has the stall watch watch it, to issue it
  // again if need be.
  void IssueOwnRequest(std::function<void(WebKitPane&)> request);
  // `call` on this pane, made into a call that does nothing once the pane
  // is gone (for a request issued or replayed later).
  std::function<void()> WhileAlive(std::function<void(WebKitPane&)> call) const;
  // The program's own request, if it waits, was refused or handed off: its
  // turn is given up, and nothing is on its way to be watched.
  void ReleaseOwnRequest();

  // What the pane's host chose, kept for every page and view it shows.
  struct Choices {
    double zoom = 1.0;
    bool engine_visible = true;
    bool muted = false;
    bool drops_plain_downloads = false;
    bool kept_apart = false;  // its views run apart from the other panes'
  };
  // What lies over the page, inside slot_.
  struct Overlays {
    std::unique_ptr<FindBar> find_bar;
    std::unique_ptr<PaneNote> note;  // at its foot
    std::unique_ptr<ZoomIndicator> zoom_indicator;
    std::unique_ptr<PaneNotice> notice;
    std::unique_ptr<PanePasswords> passwords;  // the portal log-in's, at its foot; or null
  };
  // What the pane knows of the view it hosts now; hosting another view
  // starts it afresh.
  struct HostedView {
    explicit HostedView(ProcessGroup group = ProcessGroup::kMain) : group(group) {}
    ProcessGroup group;            // whose web process it shares
    bool engine_deferred = false;  // asked for inside a "create" signal
    bool navigated = false;        // it has had its first navigation
    bool top_provisional = false;  // its top page's load has started, not committed
    bool own_request_pending = false;
    std::string own_request_uri;      // empty: any address (back, forward)
    std::string last_address;         // the top page last committed
    std::string provisional_address;  // the top page asked for last
  };

  std::string name_;
  std::shared_ptr<Engine> engine_;
  Prompts prompts_;
  PaneSettings settings_;
  support::GRef<GtkWidget> host_;  // GtkEventBox with its own GdkWindow
  GtkWidget* slot_ = nullptr;      // a box inside host_ holding the view(s)
  Overlays overlays_;
  Choices choices_;
  support::GRef<WebKitWebView> view_;
  std::vector<support::SignalConnection> view_signals_;
  support::GRef<GCancellable> cancellable_;        // for asks made of the page
  ProcessGroup made_group_ = ProcessGroup::kMain;  // of the view MakeView made last
  HostedView hosted_;
  std::string unopened_click_;         // a click on a file:, data: or blob: link, not yet let go
  gint64 committed_us_ = 0;            // monotonic time its top page last committed
  std::shared_ptr<WebKitPane*> self_;  // cleared on destruction, for late callbacks
  StallWatch stall_;
  LoadFailures failures_;
};

// The view a WebKit pane hosts now; null before its engine exists or for a
// pane of another engine.
WebKitWebView* ViewOf(Pane& pane);

}  // namespace browser
