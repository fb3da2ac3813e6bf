// The WebKit pane's navigation decisions: which navigations it lets go,
// where each goes (the top page or a frame), and OnBeforeNavigate, once the
// page's reports of its frames are in.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>

#include "browser/address.h"
#include "browser/engine.h"
#include "browser/navigation/navigation_placement.h"
#include "browser/navigation/request_order.h"
#include "browser/page_scripts/frame_script.h"
#include "browser/user_input/user_activation.h"
#include "browser/webkit_pane.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

using support::GRef;

std::string Text(const gchar* text) { return text ? text : ""; }

// A response that the engine's own rule saves as a download.
bool IsAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
  if (!headers) return false;
  char* disposition = nullptr;
  const bool known = soup_message_headers_get_content_disposition(headers, &disposition, nullptr);
  support::GChars owned(disposition);
  return known && owned && g_ascii_strcasecmp(owned.get(), "attachment") == 0;
}

std::string HeaderLines(WebKitURIRequest* request, std::string* referer) {
  std::string out;
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  if (!headers) return out;
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, headers);
  const char *name, *value;
  while (soup_message_headers_iter_next(&it, &name, &value)) {
    out += std::string(name) + ": " + value + "\r\n";
    if (g_ascii_strcasecmp(name, "Referer") == 0) *referer = value;
  }
  return out;
}

}  // namespace

// A navigation decision held back until the page's pending frame reports
// are in (see navigation_placement.h).
struct WebKitPane::PendingDecision {
  std::weak_ptr<WebKitPane*> pane;
  GRef<WebKitWebView> view;
  GRef<WebKitPolicyDecision> decision;
  NavigationFacts facts;
  BeforeNavigateArgs args;
};

// --- decide-policy ---------------------------------------------------------

gboolean WebKitPane::OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, int type,
                                    gpointer self) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return static_cast<WebKitPane*>(self)->DecideNavigation(decision);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // A page the engine cannot show is saved instead. Attachments are
      // saved by the engine's own rule, which we leave in place (FALSE).
      const bool main_page = webkit_response_policy_decision_is_main_frame_main_resource(response);
      if (main_page && !webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
      // A frame's download that did not follow the user's input into the
      // pane is not started: pages use hidden frames to push files (and
      // save dialogs) at the user.
      if (!main_page && IsAttachment(webkit_response_policy_decision_get_response(response)) &&
          !HasUserActivation(view)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    default:
      // New-window actions go on to "create", where OnNewWindow is raised.
      return FALSE;
  }
}

bool WebKitPane::DecideNavigation(WebKitPolicyDecision* decision) {
  stall_.NoteProcessAnswers();  // the request is watched on until its page commits
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string uri = Text(webkit_uri_request_get_uri(request));
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);

  // The pane's own reload after a crash, or its failure page.
  if (failures_.TakesNavigation(uri, type == WEBKIT_NAVIGATION_TYPE_OTHER, hosted_.last_address))
    return FALSE;
  if (HasScheme(uri, "file:")) {
    RefuseFileAddress(decision);
    return TRUE;
  }
  if (RefuseOutsideAddress(decision, action, uri)) return TRUE;
  if (RefuseClickedLocalData(decision, uri)) return TRUE;

  auto pending = std::make_unique<PendingDecision>();
  pending->pane = self_;
  pending->view = GRef<WebKitWebView>::Share(view_.get());
  pending->decision = GRef<WebKitPolicyDecision>::Share(decision);

  BeforeNavigateArgs& args = pending->args;
  args.url = uri;
  const gchar* method = webkit_uri_request_get_http_method(request);
  args.method = method ? method : "GET";
  std::string referer;
  args.headers = HeaderLines(request, &referer);

  NavigationFacts& facts = pending->facts;
  if (hosted_.own_request_pending &&
      (hosted_.own_request_uri.empty() || hosted_.own_request_uri == uri ||
       type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD || type == WEBKIT_NAVIGATION_TYPE_RELOAD)) {
    facts.our_request = true;
    hosted_.own_request_pending = false;
  }
  facts.first_of_view = !hosted_.navigated;
  hosted_.navigated = true;
  facts.redirect = webkit_navigation_action_is_redirect(action);
  facts.top_load_provisional = hosted_.top_provisional;
  auto& reports = engine_->frame_reports();
  facts.intent = reports.TakeIntent(uri, args.method);
  facts.frame_element = reports.FrameFor(uri);
  facts.from_frame_document = !referer.empty() && reports.IsFrameDocument(referer);
  // WebKit gives no access to a request's body; a form's body comes from
  // what our frame script saw being submitted (empty where it could not).
  if (facts.intent && args.method == "POST") args.post_data = facts.intent->body;

  if (PlaceNavigation(facts).known) {
    FinishNavigation(*pending, false);
    return TRUE;
  }
  // Ask the page for a no-op in our script world; its answer comes after
  // every report the page sent before it.
  webkit_web_view_evaluate_javascript(
      view_.get(), "0", -1, kFrameScriptWorld, nullptr, cancellable_.get(),
      +[](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PendingDecision> pending(static_cast<PendingDecision*>(data));
        // Finish the evaluation (its value is of no interest).
        GRef<JSCValue>::Adopt(webkit_web_view_evaluate_javascript_finish(
            WEBKIT_WEB_VIEW(pending->view.get()), result, nullptr));
        auto pane = pending->pane.lock();
        if (!pane || !*pane || (*pane)->view_.get() != pending->view.get()) {
          // The view was replaced meanwhile; its navigation no longer matters.
          webkit_policy_decision_ignore(pending->decision.get());
          if (pane && *pane && pending->facts.our_request)
            (*pane)->engine_->request_order().Released(*pane);
          return;
        }
        (*pane)->FinishNavigation(*pending, true);
      },
      pending.release());
  return TRUE;
}

void WebKitPane::ReleaseOwnRequest() {
  if (!hosted_.own_request_pending) return;
  hosted_.own_request_pending = false;
  engine_->request_order().Released(this);
  stall_.Forget();
}

void WebKitPane::RefuseFileAddress(WebKitPolicyDecision* decision) {
  // A file of this computer is never opened in a pane: not by the program,
  // a pop-up or a frame. (Links and scripts of web pages to such addresses
  // the engine refuses before asking; a server's redirect there ends the
  // web process before it asks, see LoadFailures::OnWebProcessTerminated.)
  webkit_policy_decision_ignore(decision);
  ReleaseOwnRequest();
}

void WebKitPane::FinishNavigation(PendingDecision& pending, bool reports_flushed) {
  NavigationFacts& facts = pending.facts;
  facts.reports_flushed = reports_flushed;
  if (reports_flushed && !facts.frame_element)
    facts.frame_element = engine_->frame_reports().FrameFor(pending.args.url);
  const Placement place = PlaceNavigation(facts);
  pending.args.top_level = place.top_level;
  pending.args.target_frame = place.frame_name;
  pending.args.cancel = false;
  Raise(OnBeforeNavigate, pending.args);
  if (pending.args.cancel) {
    webkit_policy_decision_ignore(pending.decision.get());
    if (facts.our_request) {
      engine_->request_order().Released(this);
      stall_.Forget();
    }
  } else {
    webkit_policy_decision_use(pending.decision.get());
    // The address asked for: the view's own forgets it when the process
    // ends during the load, and a page's link is not in it at first.
    if (place.top_level) hosted_.provisional_address = pending.args.url;
    if (pending.args.url == unopened_click_) unopened_click_.clear();  // it opens after all
    // Our request is on its way; the next pane's goes at the server's answer.
    if (facts.our_request) {
      engine_->request_order().Sent(this);
      stall_.RequestDecided();
    }
  }
}

}  // namespace browser
