#include "browser/webkit_pane.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>

#include "browser/address.h"
#include "browser/dialogs/print_gate.h"
#include "browser/dialogs/script_dialogs.h"
#include "browser/downloads/downloads.h"
#include "browser/engine.h"
#include "browser/navigation/navigation_placement.h"
#include "browser/navigation/request_order.h"
#include "browser/overlays/find_bar.h"
#include "browser/overlays/pane_note.h"
#include "browser/overlays/pane_notice.h"
#include "browser/overlays/zoom_indicator.h"
#include "browser/page_scripts/frame_script.h"
#include "browser/pages/load_retry.h"
#include "browser/pages/stopped_page.h"
#include "browser/passwords/pane_passwords.h"
#include "browser/processes/early_web_process.h"
#include "browser/prompts/external_launch.h"
#include "browser/prompts/notices.h"
#include "browser/prompts/view_prompts.h"
#include "browser/user_input/user_activation.h"
#include "browser/window_of.h"

namespace browser {
namespace {

using support::GRef;

// The views now hosted by panes, each with the group whose web process it
// shares; a new pane view is made related to one of its group so that the
// group's panes share one web process.
struct LiveView {
  WebKitWebView* view;
  ProcessGroup group;
};
std::vector<LiveView>& LiveViews() {
  static std::vector<LiveView> views;
  return views;
}
void Forget(WebKitWebView* view) {
  auto& views = LiveViews();
  views.erase(std::remove_if(views.begin(), views.end(),
                             [view](const LiveView& live) { return live.view == view; }),
              views.end());
}
WebKitWebView* LiveViewOf(ProcessGroup group) {
  for (const LiveView& live : LiveViews())
    if (live.group == group) return live.view;
  return nullptr;
}
// The group of a live view; `fallback` for any other.
ProcessGroup GroupOf(WebKitWebView* view, ProcessGroup fallback) {
  for (const LiveView& live : LiveViews())
    if (live.view == view) return live.group;
  return fallback;
}

// Inside a "create" signal WebKit takes the next view constructed related to
// the requesting one as the new window's; making any other view there first
// aborts the program. So while a new-window handler runs, a pane asked for
// its engine makes it only once the signal is over.
int g_create_depth = 0;
std::vector<std::weak_ptr<WebKitPane*>>& DeferredEngines() {
  static std::vector<std::weak_ptr<WebKitPane*>> panes;
  return panes;
}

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

std::vector<WebKitPane*>& WebKitPane::Live() {
  static std::vector<WebKitPane*> panes;
  return panes;
}

WebKitPane::WebKitPane(std::string name, std::shared_ptr<Engine> engine, Prompts prompts,
                       PaneSettings settings)
    : name_(std::move(name)),
      engine_(std::move(engine)),
      prompts_(std::move(prompts)),
      settings_(settings),
      self_(std::make_shared<WebKitPane*>(this)) {
  host_ = GRef<GtkWidget>::Sink(gtk_event_box_new());
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(host_.get()), TRUE);
  gtk_widget_set_name(host_.get(), (name_ + "-host").c_str());
  // An empty pane shows a blank page, as a browser does before its first
  // page, rather than whatever lies beneath it.
  GRef<GtkCssProvider> css = GRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), "* { background-color: #ffffff; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(host_.get()),
                                 GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // A box rather than the event box itself, because for a moment a pop-up's
  // new view and the view it replaces are both inside.
  slot_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The find box lies over the page, inside the pane.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), slot_);
  find_bar_ = std::make_unique<FindBar>(prompts_.announce);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), find_bar_->widget());
  note_ = std::make_unique<PaneNote>();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), note_->widget());
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), note_->widget(), TRUE);
  notice_ = std::make_unique<PaneNotice>();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), notice_->widget());
  zoom_indicator_ = std::make_unique<ZoomIndicator>();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), zoom_indicator_->widget());
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), zoom_indicator_->widget(), TRUE);
  passwords_ = PanePasswords::For(name_, settings_);
  if (passwords_) gtk_overlay_add_overlay(GTK_OVERLAY(overlay), passwords_->widget());
  gtk_container_add(GTK_CONTAINER(host_.get()), overlay);
  // The find box stays inside the pane, the narrow side panel's included.
  g_signal_connect(overlay, "size-allocate",
                   G_CALLBACK(+[](GtkWidget*, GdkRectangle* allocation, gpointer bar) {
                     static_cast<FindBar*>(bar)->FitWidth(allocation->width);
                   }),
                   find_bar_.get());
  gtk_widget_show(slot_);
  gtk_widget_show(overlay);
  // Keys and wheel turns the page did not take come up to the host.
  g_signal_connect(host_.get(), "key-press-event", G_CALLBACK(OnHostKey), this);
  g_signal_connect(host_.get(), "scroll-event", G_CALLBACK(OnHostScroll), this);
  Live().push_back(this);
  ListenToHistoryKeys(engine_->history_keys());
  ListenToUnopenableClicks(engine_->frame_reports());
  cancellable_ = GRef<GCancellable>::Adopt(g_cancellable_new());
}

WebKitPane::~WebKitPane() {
  Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
  *self_ = nullptr;
  engine_->request_order().Forget(this);
  g_cancellable_cancel(cancellable_.get());
  ForgetOwnRequest();
  view_signals_.clear();
  if (view_) Forget(view_.get());
  gtk_widget_destroy(host_.get());
}

GRef<WebKitWebView> WebKitPane::MakeView(WebKitWebView* related) {
  const WebEngine& engine = engine_->web();
  const ProcessGroup own = kept_apart_ ? ProcessGroup::kApart : ProcessGroup::kMain;
  // A new window's view shares the process of the view that asked for it.
  made_group_ = related ? GroupOf(related, own) : own;
  if (!related) related = LiveViewOf(own);
  if (!related)
    related = engine_->early_web_processes().View(own);  // the process started for the group
  GtkWidget* made;
  // Every view gets the shared content manager, the frame script's home: a
  // related view does not take it over from the view it is related to.
  if (related)
    made = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                   engine.settings.get(), "user-content-manager",
                                   engine.content.get(), nullptr));
  else
    made = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.context.get(),
                                   "settings", engine.settings.get(), "user-content-manager",
                                   engine.content.get(), nullptr));
  AttachFromPane(WEBKIT_WEB_VIEW(made), prompts_, settings_);
  return GRef<WebKitWebView>::Sink(WEBKIT_WEB_VIEW(made));
}

WebKitWebView* WebKitPane::EnsureView() {
  if (!view_) HostView(MakeView(nullptr), nullptr);
  return view_.get();
}

void WebKitPane::HostView(GRef<WebKitWebView> fresh, WebKitWebView* requesting) {
  RetireView(requesting);
  view_ = std::move(fresh);
  WebKitWebView* view = view_.get();
  view_group_ = made_group_;
  LiveViews().push_back({view, view_group_});
  navigated_ = top_provisional_ = own_request_pending_ = restoring_ = engine_deferred_ = false;
  own_request_uri_.clear();
  last_address_.clear();
  failure_.reset();
  failed_address_.clear();
  ended_address_.clear();
  provisional_address_.clear();
  failure_page_loading_ = stopped_page_loading_ = shows_stopped_page_ = false;
  if (retry_) retry_->Stop();

  auto connect = [&](const char* signal, GCallback callback) {
    view_signals_.emplace_back(view, g_signal_connect(view, signal, callback, this));
  };
  connect("decide-policy", G_CALLBACK(OnDecidePolicy));
  connect("load-changed", G_CALLBACK(OnLoadChanged));
  connect("create", G_CALLBACK(OnCreate));
  connect("web-process-terminated", G_CALLBACK(OnWebProcessTerminated));
  connect("load-failed", G_CALLBACK(OnLoadFailed));
  connect("notify::is-web-process-responsive", G_CALLBACK(OnResponsiveness));
  connect("button-press-event", G_CALLBACK(OnViewPressed));
  connect("notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer self) {
            const std::string title = Text(webkit_web_view_get_title(view));
            Raise(static_cast<WebKitPane*>(self)->OnTitleChange, title);
          }));
  // Every permission a page asks for (location, camera, microphone,
  // notifications, ...) is refused.
  connect("permission-request",
          G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
            webkit_permission_request_deny(request);
            return gboolean(TRUE);
          }));
  // The engine's own menu (Back, Forward, Reload, ... in English) never
  // shows: the program answers a right press and the menu key itself.
  connect("context-menu",
          G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) { return gboolean(TRUE); }));
  // A page's window.close() closes nothing: the pane, not the page, owns
  // the view. (WebKit only emits "close"; nothing happens unless we act.)
  connect("close", G_CALLBACK(+[](WebKitWebView*, gpointer) {}));
  // window.print(): through the print gate, never the engine's own
  // dialog-per-call.
  connect("print", G_CALLBACK(+[](WebKitWebView* view, WebKitPrintOperation*, gpointer) {
            PrintIfAllowed(view, PrintCause::kPageScript);
            return gboolean(TRUE);
          }));
  WatchUserInput(view);
  engine_->script_dialogs().Handle(view);

  webkit_web_view_set_is_muted(view, muted_);
  webkit_web_view_set_zoom_level(view, zoom_);
  find_bar_->SetView(view);
  if (passwords_) passwords_->SetView(view);
  MarkPlainDownloadsDropped(view, drops_plain_downloads_);
  gtk_box_pack_start(GTK_BOX(slot_), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_widget_set_visible(GTK_WIDGET(view), engine_visible_);
}

void WebKitPane::RetireView(WebKitWebView* requesting) {
  if (!view_) return;
  GRef<WebKitWebView> old = std::move(view_);
  view_signals_.clear();
  Forget(old.get());
  g_cancellable_cancel(cancellable_.get());
  cancellable_ = GRef<GCancellable>::Adopt(g_cancellable_new());
  if (old.get() != requesting) {
    // Not inside one of its own signals: stop its page now, so that a burst
    // of pop-ups does not leave a trail of loading pages behind.
    webkit_web_view_stop_loading(old.get());
    gtk_widget_hide(GTK_WIDGET(old.get()));
  }
  // Destroyed once the signal that replaced it has returned. High priority,
  // ahead of the engine's own message dispatch, so that replaced views never
  // pile up while a page opens pop-ups in a loop.
  // The source holds the reference and drops it even if it never runs.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      +[](gpointer data) {
        gtk_widget_destroy(GTK_WIDGET(data));
        return gboolean(G_SOURCE_REMOVE);
      },
      old.release(), g_object_unref);
}

void WebKitPane::ExpectOwnRequest(std::string uri) {
  own_request_pending_ = true;
  own_request_uri_ = std::move(uri);
  stopped_page_loading_ = false;  // the user's load replaces our page
}

std::function<void()> WebKitPane::WhileAlive(std::function<void(WebKitPane&)> call) const {
  return [weak = std::weak_ptr<WebKitPane*>(self_), call = std::move(call)] {
    auto pane = weak.lock();
    if (pane && *pane) call(**pane);
  };
}

void WebKitPane::IssueOwnRequest(std::function<void(WebKitPane&)> request) {
  std::function<void()> issue = WhileAlive(std::move(request));
  WatchOwnRequest(issue);
  issue();
}

WebKitPane* WebKitPane::Of(Pane* pane) { return dynamic_cast<WebKitPane*>(pane); }

WebKitWebView* ViewOf(Pane& pane) {
  WebKitPane* webkit = WebKitPane::Of(&pane);
  return webkit ? webkit->view() : nullptr;
}

void WebKitPane::NavigateImpl(const std::string& address) {
  EnsureView();
  AllowSaveQuestion(view_.get());
  IssueOwnRequest([address](WebKitPane& pane) {
    pane.engine_->request_order().Issue(&pane, pane.WhileAlive([address](WebKitPane& pane) {
      WebKitWebView* view = pane.view_.get();
      webkit_web_view_load_uri(view, address.c_str());
      // WebKit keeps the address it will ask for (normalised) as the view's URI.
      pane.ExpectOwnRequest(Text(webkit_web_view_get_uri(view)));
    }));
  });
}

bool WebKitPane::CanGoBackImpl() const { return view_ && webkit_web_view_can_go_back(view_.get()); }

bool WebKitPane::CanGoForwardImpl() const {
  return view_ && webkit_web_view_can_go_forward(view_.get());
}

void WebKitPane::GoBackImpl() {
  IssueOwnRequest([](WebKitPane& pane) {
    if (!pane.view_) return;
    pane.ExpectOwnRequest({});
    webkit_web_view_go_back(pane.view_.get());
  });
}

void WebKitPane::GoForwardImpl() {
  IssueOwnRequest([](WebKitPane& pane) {
    if (!pane.view_) return;
    pane.ExpectOwnRequest({});
    webkit_web_view_go_forward(pane.view_.get());
  });
}

void WebKitPane::RefreshImpl() {
  // Issued again after a stall as a load of the address shown now: the
  // ended process took the page with it.
  const std::string address = failed_address_.empty() ? LocationImpl() : failed_address_;
  WatchOwnRequest(WhileAlive([address](WebKitPane& pane) {
    if (!pane.view_ || address.empty()) return;
    pane.ExpectOwnRequest(address);
    webkit_web_view_load_uri(pane.view_.get(), address.c_str());
  }));
  Reload(false);
}

void WebKitPane::Reload(bool bypass_cache) {
  WebKitWebView* view = view_.get();
  if (!failed_address_.empty()) {
    // Our failure page stands in for the page: reloading means trying the
    // failed address again.
    ExpectOwnRequest(failed_address_);
    webkit_web_view_load_uri(view, failed_address_.c_str());
    return;
  }
  ExpectOwnRequest(Text(webkit_web_view_get_uri(view)));
  if (bypass_cache)
    webkit_web_view_reload_bypass_cache(view);
  else
    webkit_web_view_reload(view);
}

Pane* WebKitPane::EnsureEngineImpl() {
  if (view_ || engine_deferred_) return this;
  if (g_create_depth == 0) {
    EnsureView();
  } else {
    engine_deferred_ = true;
    DeferredEngines().push_back(self_);
  }
  return this;
}

void WebKitPane::FocusImpl() {
  // No view may be made inside a "create" signal (see g_create_depth); a
  // pane without one has no page to take the keys anyway.
  if (!view_ && g_create_depth > 0) return;
  // The page itself, not the find bar: the user has just asked for a page.
  gtk_widget_grab_focus(GTK_WIDGET(EnsureView()));
}

void WebKitPane::MakeDeferredEngines() {
  auto panes = std::move(DeferredEngines());
  DeferredEngines().clear();
  for (auto& weak : panes)
    if (auto pane = weak.lock(); pane && *pane && (*pane)->engine_deferred_) (*pane)->EnsureView();
}

void WebKitPane::SetEngineVisibleImpl(bool visible) {
  engine_visible_ = visible;
  if (view_) gtk_widget_set_visible(GTK_WIDGET(view_.get()), visible);
}

std::string WebKitPane::LocationImpl() const {
  return view_ ? Text(webkit_web_view_get_uri(view_.get())) : std::string();
}

std::string WebKitPane::TitleImpl() const {
  return view_ ? Text(webkit_web_view_get_title(view_.get())) : std::string();
}

void WebKitPane::SetDropsPlainDownloadsImpl(bool drops) {
  drops_plain_downloads_ = drops;
  if (view_) MarkPlainDownloadsDropped(view_.get(), drops);
}

void WebKitPane::SetMutedImpl(bool muted) {
  muted_ = muted;
  if (view_) webkit_web_view_set_is_muted(view_.get(), muted);
}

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
  NoteProcessAnswers();  // the request is watched on until its page commits
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string uri = Text(webkit_uri_request_get_uri(request));
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);

  if (restoring_ && uri == last_address_) {
    // Our own reload after a crash puts back what was shown: no new
    // navigation for the handlers.
    restoring_ = false;
    return FALSE;
  }
  if (failure_page_loading_ && uri == failed_address_ && type == WEBKIT_NAVIGATION_TYPE_OTHER) {
    // Our failure page for that address: not a navigation of the page's.
    return FALSE;
  }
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
  if (own_request_pending_ &&
      (own_request_uri_.empty() || own_request_uri_ == uri ||
       type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD || type == WEBKIT_NAVIGATION_TYPE_RELOAD)) {
    facts.our_request = true;
    own_request_pending_ = false;
  }
  facts.first_of_view = !navigated_;
  navigated_ = true;
  facts.redirect = webkit_navigation_action_is_redirect(action);
  facts.top_load_provisional = top_provisional_;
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
  if (!own_request_pending_) return;
  own_request_pending_ = false;
  engine_->request_order().Released(this);
  ForgetOwnRequest();
}

void WebKitPane::RefuseFileAddress(WebKitPolicyDecision* decision) {
  // A file of this computer is never opened in a pane: not by the program,
  // a pop-up or a frame. (Links and scripts of web pages to such addresses
  // the engine refuses before asking; a server's redirect there ends the
  // web process before it asks, see OnWebProcessTerminated.)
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
      ForgetOwnRequest();
    }
  } else {
    webkit_policy_decision_use(pending.decision.get());
    // The address asked for: the view's own forgets it when the process
    // ends during the load, and a page's link is not in it at first.
    if (place.top_level) provisional_address_ = pending.args.url;
    if (pending.args.url == unopened_click_) unopened_click_.clear();  // it opens after all
    // Our request is on its way; the next pane's goes at the server's answer.
    if (facts.our_request) {
      engine_->request_order().Sent(this);
      OwnRequestDecided();
    }
  }
}

// --- load-changed ----------------------------------------------------------

void WebKitPane::OnLoadChanged(WebKitWebView*, int event, gpointer self_ptr) {
  auto* self = static_cast<WebKitPane*>(self_ptr);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->engine_->request_order().Sent(self);
      NoteProcessAnswers();  // the request is watched on until its page commits
      self->engine_->early_web_processes().End(
          self->view_group_);  // this page holds the process now
      self->top_provisional_ = true;
      self->own_request_pending_ = false;
      self->failure_.reset();
      self->refused_redirect_ = false;
      self->shows_stopped_page_ = self->stopped_page_loading_;
      self->started_address_ = Text(webkit_web_view_get_uri(self->view_.get()));
      ++self->load_serial_;
      if (self->failure_page_loading_ || self->stopped_page_loading_) break;
      if (self->passwords_) self->passwords_->LoadStarted();
      Raise(self->OnLoadBegin);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      self->engine_->request_order().Released(self);  // the server has it
      break;
    case WEBKIT_LOAD_COMMITTED:
      self->engine_->request_order().Released(self);
      self->top_provisional_ = false;
      self->committed_us_ = g_get_monotonic_time();
      self->OwnRequestReachedEngine();
      self->last_address_ = Text(webkit_web_view_get_uri(self->view_.get()));
      break;
    case WEBKIT_LOAD_FINISHED:
      self->engine_->request_order().Released(self);
      self->OwnRequestReachedEngine();  // ended before its page committed
      self->top_provisional_ = false;
      self->restoring_ = false;
      if (self->failure_page_loading_) {
        self->failure_page_loading_ = false;
        // An end of the web process is tried again on a schedule of its own.
        if (self->retry_ && !self->failure_ended_engine_) self->retry_->Failed();
        break;
      }
      if (std::exchange(self->stopped_page_loading_, false)) break;
      if (self->failure_) {
        if (self->passwords_) self->passwords_->LoadFailed();
        Raise(self->OnLoadError);
        self->ShowFailurePage();
        break;
      }
      if (std::exchange(self->refused_redirect_, false)) {
        if (self->passwords_) self->passwords_->LoadFailed();
        Raise(self->OnLoadError);  // the pane's line says why
        break;
      }
      self->FinishLoad();
      break;
    default: break;
  }
}

// --- create ----------------------------------------------------------------

GtkWidget* WebKitPane::OnCreate(WebKitWebView* view, WebKitNavigationAction* action,
                                gpointer self) {
  return static_cast<WebKitPane*>(self)->NewWindow(view, action);
}

GtkWidget* WebKitPane::NewWindow(WebKitWebView* requesting, WebKitNavigationAction* action) {
  NewWindowArgs args;
  args.url = Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  ++g_create_depth;
  Raise(OnNewWindow, args);
  --g_create_depth;
  if (g_create_depth == 0 && !DeferredEngines().empty()) {
    // Engines asked for but not handed this window: made after the signal.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        +[](gpointer) {
          MakeDeferredEngines();
          return gboolean(G_SOURCE_REMOVE);
        },
        nullptr, nullptr);
  }
  if (args.cancel) return nullptr;
  if (args.pane) {
    WebKitPane* target = Of(args.pane);
    if (!target) {
      prompts_.notices->Show(WindowOf(host_.get()), "新窗口只能交给同一种浏览器面板", nullptr);
      return nullptr;
    }
    // WebKit requires a new view related to the requesting one; any other
    // view (even the target's current one) aborts the program.
    target->HostView(target->MakeView(requesting), requesting);
    return GTK_WIDGET(target->view_.get());
  }
  // No pane for it: an address of the web goes to the user's own browser,
  // anything else (about:, javascript:, data:, file:, ...) is dropped. At
  // most one browser per input of the user: a page opening pop-ups by
  // itself or by the dozen launches nothing more.
  if (IsWebAddress(args.url) && ConsumeUserActivation(requesting, Activated::kHandOff)) {
    OpenInUserBrowser(prompts_, engine_->browser_failure_box(), WindowOf(host_.get()), args.url,
                      [weak = std::weak_ptr<WebKitPane*>(self_)](const std::string& note) {
                        if (auto pane = weak.lock(); pane && *pane)
                          (*pane)->Raise((*pane)->OnStatusNote, note);
                      });
  }
  return nullptr;
}

}  // namespace browser
