// A pane's failed loads: its own failure page in place of the engine's, what
// the pane does after its web process ended, and the retries of panes whose
// page the user cannot reopen.
#pragma once

#include <glib.h>

#include <memory>
#include <string>

#include "browser/pages/failure_page.h"
#include "browser/pages/stopped_page.h"

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

class Engine;
class LoadRetry;
class WebKitPane;

class LoadFailures {
 public:
  explicit LoadFailures(WebKitPane& pane);
  ~LoadFailures();
  LoadFailures(const LoadFailures&) = delete;
  LoadFailures& operator=(const LoadFailures&) = delete;

  // The address whose failure page shows (or loads); empty when none does.
  const std::string& failed_address() const { return hosted_.failed_address; }
  // A new view is hosted: nothing of the old one's failures holds for it.
  void ViewHosted();
  // The user's load (or the program's) replaces the stopped page on its way.
  void OwnLoadAsked() { hosted_.stopped_page_loading = false; }
  // The navigation to `uri` is of the pane's own pages, not the page's: the
  // crash recovery's reload of `shown`, or the failure page.
  bool TakesNavigation(const std::string& uri, bool of_other_type, const std::string& shown);
  // The top page's load started at `address`; true when it is one of the
  // pane's own pages, which raise no events.
  bool LoadStarted(const std::string& address);
  // The top page's load ended: complete or failed, as the pane then tells.
  void LoadFinished();
  // The top load now ending led to an address that was refused.
  void RefusedRedirect() { refused_redirect_ = true; }
  void SetRetries(bool retries);
  // The program's stopped page is in the pane (its page held no process).
  bool shows_stopped_page() const { return hosted_.shows_stopped_page; }

  // Signal handlers of the hosted view, `failures` being this object.
  // "load-failed" of the top page (not for a load that was stopped, replaced
  // or turned into a download): noted, and told as OnLoadError at its
  // WEBKIT_LOAD_FINISHED; the pane then shows its own failure page, which
  // raises no events.
  static gboolean OnLoadFailed(WebKitWebView*, int load_event, const char* uri, GError* error,
                               gpointer failures);
  static void OnWebProcessTerminated(WebKitWebView*, int reason, gpointer failures);

 private:
  struct Failure {
    LoadFailure kind = LoadFailure::Other;
    std::string address, detail;
    bool before_commit = false;  // nothing of the page was shown
    unsigned http_status = 0;    // for an error status without a page
  };
  // What concerns the view hosted now, started afresh with each.
  struct Hosted {
    std::unique_ptr<Failure> failure;  // the top load now ending failed
    std::string failed_address;        // while our failure page shows (or loads)
    std::string ended_address;         // the stopped page's, to load again after an end
    bool failure_page_loading = false;
    bool stopped_page_loading = false;  // our page for a stopped web process is on its way
    bool shows_stopped_page = false;    // the program's stopped page is in it
    bool restoring = false;             // our crash recovery load is on its way
  };

  Engine& engine() const;  // the pane's
  void ShowFailurePage();
  // The end of a top page's load that the engine did not fail: complete, or
  // a failure when the server sent an error status with nothing to show.
  void FinishLoad();
  void CompleteLoad();
  void FinishErrorStatus(const std::string& address, unsigned status, bool empty);
  void RetryFailedLoad();
  // The panes whose web process ended together, once the engine has told
  // each of them: which page is taken to have ended it, and each's recovery.
  static void RecoverEndedTogether(Engine& engine);
  // `load_ended_it`: another pane's load ended the process.
  void RecoverFromCrash(bool load_ended_it);
  // Loads again the page the ended process showed, as it was.
  void Restore(const std::string& address);
  // After a crash, the pane loads `address` again later (if it retries).
  void RetryAfterEnd(const std::string& address);
  void ShowStoppedPage(const std::string& address);

  WebKitPane& pane_;
  Hosted hosted_;
  std::unique_ptr<LoadRetry> retry_;          // for panes that retry failed loads
  bool failure_ended_engine_ = false;         // the failure shown is the end of the web process
  unsigned load_serial_ = 0;                  // counts top page loads, for late answers
  bool refused_redirect_ = false;             // the top load now ending led to an address refused
  std::string started_address_;               // the address the top load now on its way began with
  StopCause stop_cause_ = StopCause::kEnded;  // why the web process last ended
  bool suspect_ = false;              // its page is taken to have used up or held the process
  bool ended_while_loading_ = false;  // the web process ended during a top page load
  gint64 last_recovery_us_ = 0;       // monotonic time of the last automatic reload
};

}  // namespace browser
