// The browser pane on WebKitGTK. Which of the view's signals raises which
// pane event (BROWSER_PANE_EVENTS, pane.h) is told at the signal's handler
// below.
//
// Keys and Ctrl+wheel reach the pane's host after the page has had them
// (WebKit hands back what the page did not handle); see pane_keys.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/pages/failure_page.h"
#include "browser/pages/stopped_page.h"
#include "browser/pane.h"
#include "browser/pane_settings.h"
#include "browser/processes/early_web_process.h"
#include "browser/prompts.h"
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
class LoadRetry;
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
  const PaneNote& note() const { return *note_; }
  // True while the pane shows its own page for a failed load.
  bool shows_failure() const { return !failed_address_.empty(); }
  // The view now hosted, or null before the engine is created.
  WebKitWebView* view() const { return view_.get(); }

 private:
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
  void SetKeptApartImpl(bool apart) override { kept_apart_ = apart; }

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
  // ("load-failed" below). An error status (404, 500, ...) with an empty
  // body counts as failed.
  static void OnLoadChanged(WebKitWebView*, int event, gpointer self);
  // "create": OnNewWindow.
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView*, int reason, gpointer self);
  // "load-failed" of the top page (not for a load that was stopped, replaced
  // or turned into a download): noted, and told as OnLoadError at its
  // WEBKIT_LOAD_FINISHED; the pane then shows its own failure page, which
  // raises no events.
  static gboolean OnLoadFailed(WebKitWebView*, int load_event, const char* uri, GError* error,
                               gpointer self);
  static gboolean OnHostKey(GtkWidget*, GdkEventKey* key, gpointer self);
  static void ListenToHistoryKeys(HistoryKeys& keys);
  // Every pane now in existence.
  static std::vector<WebKitPane*>& Live();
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
  static void ListenToUnopenableClicks(FrameReports& reports);
  GtkWidget* NewWindow(WebKitWebView* requesting, WebKitNavigationAction* action);
  // `load_ended_it`: another pane's load ended the process.
  void RecoverFromCrash(bool load_ended_it);
  // The panes whose web process ended together, once the engine has told
  // each of them: which page is taken to have ended it, and each's recovery.
  static void RecoverEndedTogether();
  // Loads again the page the ended process showed, as it was.
  void Restore(const std::string& address);
  // After a crash, the pane loads `address` again later (if it retries).
  void RetryAfterEnd(const std::string& address);
  void Reload(bool bypass_cache);
  void SetZoom(double level);
  void ShowFailurePage();
  // The end of a top page's load that the engine did not fail: complete, or
  // a failure when the server sent an error status with nothing to show.
  void FinishLoad();
  void CompleteLoad();
  void FinishErrorStatus(const std::string& address, unsigned status, bool empty);
  void RetryFailedLoad();

  // A web process that stops answering (webkit_pane_stall.cpp). The
  // program's own requests (tiles, toolbar) are watched until they reach
  // the engine; `replay` issues the request again after the process ended.
  void WatchOwnRequest(std::function<void()> replay);
  // Issues `request` now and watches it, to issue it again if need be.
  void IssueOwnRequest(std::function<void(WebKitPane&)> request);
  // `call` on this pane, made into a call that does nothing once the pane
  // is gone (for a request issued or replayed later).
  std::function<void()> WhileAlive(std::function<void(WebKitPane&)> call) const;
  void OwnRequestReachedEngine();
  // The web process answered, the request goes on being watched.
  static void NoteProcessAnswers();
  // The request's navigation was let go: the page left runs its handlers.
  void OwnRequestDecided();
  void ForgetOwnRequest();
  // The program's own request, if it waits, was refused or handed off: its
  // turn is given up, and nothing is on its way to be watched.
  void ReleaseOwnRequest();
  void CheckOwnRequest();
  void CheckOwnRequestIn(unsigned ms);  // on a timer that stall_timer_ holds
  // Ends the process, or first asks the user when a page would lose what
  // the user typed.
  void OwnRequestStalled();
  static bool AnyPageHoldsTypedText();
  // The pane whose page is taken to hold the process, `asking` being the
  // pane whose request found it so.
  static WebKitPane* BlameForStall(WebKitPane* asking);
  static void EndStalledProcess(WebKitPane* asking);
  bool ReplayOwnRequest();
  bool LatestToCommit() const;
  void ShowStoppedPage(const std::string& address);
  static void OnResponsiveness(WebKitWebView*, void* pspec, gpointer self);
  static gboolean OnViewPressed(GtkWidget*, GdkEventButton*, gpointer self);
  void PingPage();
  static void NoteProcessEnded();
  void TellUnresponsive();

  std::string name_;
  std::shared_ptr<Engine> engine_;
  Prompts prompts_;
  PaneSettings settings_;
  support::GRef<GtkWidget> host_;                  // GtkEventBox with its own GdkWindow
  GtkWidget* slot_ = nullptr;                      // a box inside host_ holding the view(s)
  std::unique_ptr<FindBar> find_bar_;              // laid over slot_
  std::unique_ptr<PaneNote> note_;                 // laid over slot_, at its foot
  std::unique_ptr<ZoomIndicator> zoom_indicator_;  // laid over slot_
  double zoom_ = 1.0;                              // kept for every page and view the pane shows
  std::unique_ptr<LoadRetry> retry_;               // for panes that retry failed loads
  support::GRef<WebKitWebView> view_;
  std::vector<support::SignalConnection> view_signals_;
  support::GRef<GCancellable> cancellable_;  // for asks made of the page
  bool engine_visible_ = true;
  bool muted_ = false;
  bool drops_plain_downloads_ = false;
  bool kept_apart_ = false;                        // its views run apart from the other panes'
  ProcessGroup made_group_ = ProcessGroup::kMain;  // of the view MakeView made last
  bool engine_deferred_ = false;                   // asked for inside a "create" signal

  // State of the hosted view, reset when a new view is hosted.
  bool navigated_ = false;        // it has had its first navigation
  bool top_provisional_ = false;  // its top page's load has started, not committed
  bool own_request_pending_ = false;
  std::string own_request_uri_;        // empty: any address (back, forward)
  bool restoring_ = false;             // our crash recovery load is on its way
  bool stopped_page_loading_ = false;  // our page for a stopped web process is on its way
  ProcessGroup view_group_ = ProcessGroup::kMain;  // whose web process it shares
  std::string last_address_;                       // the top page last committed
  std::string provisional_address_;                // the top page asked for last
  struct Failure {
    LoadFailure kind = LoadFailure::Other;
    std::string address, detail;
    bool before_commit = false;  // nothing of the page was shown
    unsigned http_status = 0;    // for an error status without a page
  };
  std::unique_ptr<Failure> failure_;  // the top load now ending failed
  std::string failed_address_;        // while our failure page shows (or loads)
  bool failure_page_loading_ = false;
  bool failure_ended_engine_ = false;  // the failure shown is the end of the web process
  std::string ended_address_;          // the stopped page's, to load again after an end
  unsigned load_serial_ = 0;           // counts top page loads, for late answers
  bool refused_redirect_ = false;      // the top load now ending led to an address refused
  std::string unopened_click_;         // a click on a file:, data: or blob: link, not yet let go
  std::string started_address_;        // the address the top load now on its way began with

  bool ended_while_loading_ = false;   // the web process ended during a top page load
  gint64 last_recovery_us_ = 0;        // monotonic time of the last automatic reload
  std::shared_ptr<WebKitPane*> self_;  // cleared on destruction, for late callbacks

  std::unique_ptr<PaneNotice> notice_;        // laid over slot_
  std::unique_ptr<PanePasswords> passwords_;  // the portal log-in's, at slot_'s foot; or null
  std::function<void()> own_request_replay_;  // the program's request not yet seen by the engine
  unsigned stall_timer_ = 0;
  unsigned ping_timer_ = 0;                        // the page has not answered the pane's ask yet
  gint64 ping_sent_us_ = 0;                        // when that ask went out (0: none is out)
  bool check_ping_ = false;                        // the ask out is the watch's own
  bool check_ping_answered_ = false;               // and the page answered it
  bool request_decided_ = false;                   // the watched request's navigation was let go
  std::function<void()> withdraw_stall_question_;  // takes back the question now up
  gint64 asked_on_ping_us_ = 0;                    // the ask unanswered when the question went up
  bool holds_dialogs_ = false;                     // holds dialogs while that request waits
  bool tells_unresponsive_ = false;                // notice_ says the page does not answer
  bool ended_for_stall_ = false;              // the program is ending the web process for a stall
  StopCause stop_cause_ = StopCause::kEnded;  // why the web process last ended
  bool suspect_ = false;             // its page is taken to have used up or held the process
  bool blamed_for_stall_ = false;    // its page is taken to hold the process being ended
  bool shows_stopped_page_ = false;  // the program's stopped page is in it
  gint64 committed_us_ = 0;          // monotonic time its top page last committed
};

// The view a WebKit pane hosts now; null before its engine exists or for a
// pane of another engine.
WebKitWebView* ViewOf(Pane& pane);

}  // namespace browser
