// The WebKit pane's navigations to addresses it does not show: the page
// stays, the user reads a line at its foot, and a mail or telephone address
// the user clicked goes to the desktop's program for it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

#include "browser/address.h"
#include "browser/engine.h"
#include "browser/navigation/outside_addresses.h"
#include "browser/navigation/request_order.h"
#include "browser/overlays/pane_note.h"
#include "browser/page_scripts/frame_script.h"
#include "browser/prompts/external_opener.h"
#include "browser/user_input/user_activation.h"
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
  engine_->frame_reports().TakeIntent(uri);
  ReleaseOwnRequest();
  // A server's redirect of the top page there: that load has failed,
  // though the page before it stays.
  if (webkit_navigation_action_is_redirect(action) && hosted_.top_provisional)
    failures_.RefusedRedirect();
  // As browsers do: only what the user clicked (a page or a server's
  // redirect opens no mail program by itself), once per click.
  const bool clicked = kind == OutsideKind::kDesktop &&
                       !webkit_navigation_action_is_redirect(action) &&
                       ConsumeUserActivation(view_.get(), Activated::kHandOff);
  if (!clicked) {
    overlays_.note->Show(OutsideAddressLine(uri, false, false));
    return true;
  }
  prompts_.external->OpenWithHandler(uri, [weak = std::weak_ptr<WebKitPane*>(self_), uri](
                                              bool launched, const std::string& error) {
    if (auto pane = weak.lock(); pane && *pane)
      (*pane)->overlays_.note->Show(OutsideAddressLine(uri, true, launched, error));
  });
  return true;
}

bool WebKitPane::RefuseClickedLocalData(WebKitPolicyDecision* decision, const std::string& uri) {
  // (The engine writes the address its own way: the scheme is what counts.)
  if (!HasScheme(unopened_click_, "data:") || !HasScheme(uri, "data:")) return false;
  webkit_policy_decision_ignore(decision);
  ReleaseOwnRequest();
  return true;
}

namespace {

// The pane the user just clicked: the one with the keyboard, else one with
// the user's recent input (the reports do not say which view sent them).
WebKitPane* ClickedPane(const std::vector<WebKitPane*>& panes) {
  for (WebKitPane* pane : panes)
    if (pane->view() && gtk_widget_has_focus(GTK_WIDGET(pane->view()))) return pane;
  for (WebKitPane* pane : panes)
    if (pane->view() && HasUserActivation(pane->view())) return pane;
  return nullptr;
}

}  // namespace

void WebKitPane::ListenToUnopenableClicks() {
  FrameReports& reports = engine_->frame_reports();
  if (reports.on_intent) return;
  reports.on_intent = [weak = std::weak_ptr<Engine>(engine_)](const NavigationIntent& intent) {
    if (!intent.top_level && !intent.new_window) return;
    const std::string& uri = intent.url;
    if (!HasScheme(uri, "file:") && !HasScheme(uri, "data:") && !HasScheme(uri, "blob:")) return;
    auto engine = weak.lock();
    WebKitPane* pane = engine ? ClickedPane(engine->panes().panes()) : nullptr;
    if (!pane) return;
    pane->unopened_click_ = uri;
    // The engine drops a file: or data: link's click before it asks, or the
    // pane refuses it; a blob: of the page's own it may open, so that line
    // comes only if the pane has not let a navigation there go meanwhile.
    if (!HasScheme(uri, "blob:")) {
      pane->overlays_.note->Show(OutsideAddressLine(uri, true, false));
      return;
    }
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 300,
        +[](gpointer data) {
          auto* weak = static_cast<std::weak_ptr<WebKitPane*>*>(data);
          if (auto pane = weak->lock(); pane && *pane && !(*pane)->unopened_click_.empty())
            (*pane)->overlays_.note->Show(
                OutsideAddressLine(std::exchange((*pane)->unopened_click_, {}), true, false));
          return gboolean(G_SOURCE_REMOVE);
        },
        new std::weak_ptr<WebKitPane*>(pane->self_),
        +[](gpointer data) { delete static_cast<std::weak_ptr<WebKitPane*>*>(data); });
  };
}

}  // namespace browser
