// The WebKit pane's navigations to addresses it does not show: the page
// stays, the user reads a line at its foot, and a mail or telephone address
// the user clicked goes to the desktop's program for it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "browser/navigation/outside_addresses.h"
#include "browser/navigation/request_order.h"
#include "browser/navigation/user_activation.h"
#include "browser/overlays/pane_note.h"
#include "browser/page_scripts/frame_script.h"
#include "browser/prompts/external_opener.h"
#include "browser/webkit_pane.h"

namespace browser {

bool WebKitPane::RefuseOutsideAddress(WebKitPolicyDecision* decision,
                                      WebKitNavigationAction* action, const std::string& uri) {
  const OutsideKind kind = KindOfAddress(uri);
  if (kind == OutsideKind::kShown) return false;
  // Left to the engine, the load fails with its own English page in place of
  // the page the user was reading.
  webkit_policy_decision_ignore(decision);
  // What the page's script saw of the click leads nowhere now.
  FrameReports::Instance().TakeIntent(uri);
  if (own_request_pending_) {
    own_request_pending_ = false;
    RequestOrder::Instance().Released(this);
    ForgetOwnRequest();  // refused or handed off: nothing is on its way to be watched
  }
  // A server's redirect of the top page there: that load has failed,
  // though the page before it stays.
  if (webkit_navigation_action_is_redirect(action) && top_provisional_) refused_redirect_ = true;
  // As browsers do: only what the user clicked (a page or a server's
  // redirect opens no mail program by itself), once per click.
  const bool clicked = kind == OutsideKind::kDesktop &&
                       !webkit_navigation_action_is_redirect(action) &&
                       ConsumeUserActivation(view_.get(), Activated::kBrowserLaunch);
  if (!clicked) {
    note_->Show(OutsideAddressLine(uri, false, false));
    return true;
  }
  prompts_.external->OpenWithHandler(uri, [weak = std::weak_ptr<WebKitPane*>(self_), uri](
                                              bool launched, const std::string& error) {
    if (auto pane = weak.lock(); pane && *pane)
      (*pane)->note_->Show(OutsideAddressLine(uri, true, launched, error));
  });
  return true;
}

}  // namespace browser
