// The WebKit pane: its views (made, hosted, retired), the requests the
// program issues through it, its top page's load events and new windows.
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
#include "browser/navigation/request_order.h"
#include "browser/overlays/find_bar.h"
#include "browser/overlays/pane_note.h"
#include "browser/overlays/pane_notice.h"
#include "browser/overlays/zoom_indicator.h"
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

// Inside a "create" signal WebKit takes the next view constructed related to
// the requesting one as the new window's; making any other view there first
// aborts the program. So while a new-window handler runs, a pane asked for
// its engine makes it only once the signal is over. The process's: the
// handler may ask a pane of any engine, and WebKit's rule holds for every
// view made meanwhile, whatever its web context.
int g_create_depth = 0;
std::vector<std::weak_ptr<WebKitPane*>>& DeferredEngines() {
  static std::vector<std::weak_ptr<WebKitPane*>> panes;
  return panes;
}

std::string Text(const gchar* text) { return text ? text : ""; }

}  // namespace

WebKitPane::WebKitPane(std::string name, std::shared_ptr<Engine> engine, Prompts prompts,
                       PaneSettings settings)
    : name_(std::move(name)),
      engine_(std::move(engine)),
      prompts_(std::move(prompts)),
      settings_(settings),
      self_(std::make_shared<WebKitPane*>(this)),
      stall_(*this),
      failures_(*this) {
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
  overlays_.find_bar = std::make_unique<FindBar>(prompts_.announce);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), overlays_.find_bar->widget());
  overlays_.note = std::make_unique<PaneNote>();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), overlays_.note->widget());
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), overlays_.note->widget(), TRUE);
  overlays_.notice = std::make_unique<PaneNotice>();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), overlays_.notice->widget());
  overlays_.zoom_indicator = std::make_unique<ZoomIndicator>();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), overlays_.zoom_indicator->widget());
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), overlays_.zoom_indicator->widget(),
                                       TRUE);
  overlays_.passwords = PanePasswords::For(name_, settings_);
  if (overlays_.passwords)
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), overlays_.passwords->widget());
  gtk_container_add(GTK_CONTAINER(host_.get()), overlay);
  // The find box stays inside the pane, the narrow side panel's included.
  g_signal_connect(overlay, "size-allocate",
                   G_CALLBACK(+[](GtkWidget*, GdkRectangle* allocation, gpointer bar) {
                     static_cast<FindBar*>(bar)->FitWidth(allocation->width);
                   }),
                   overlays_.find_bar.get());
  gtk_widget_show(slot_);
  gtk_widget_show(overlay);
  // Keys and wheel turns the page did not take come up to the host.
  g_signal_connect(host_.get(), "key-press-event", G_CALLBACK(OnHostKey), this);
  g_signal_connect(host_.get(), "scroll-event", G_CALLBACK(OnHostScroll), this);
  engine_->panes().AddPane(this);
  ListenToHistoryKeys();
  ListenToUnopenableClicks();
  cancellable_ = GRef<GCancellable>::Adopt(g_cancellable_new());
}

WebKitPane::~WebKitPane() {
  engine_->panes().RemovePane(this);
  *self_ = nullptr;
  engine_->request_order().Forget(this);
  g_cancellable_cancel(cancellable_.get());
  stall_.Forget();
  view_signals_.clear();
  if (view_) engine_->panes().ForgetView(view_.get());
  gtk_widget_destroy(host_.get());
}

GRef<WebKitWebView> WebKitPane::MakeView(WebKitWebView* related) {
  const WebEngine& engine = engine_->web();
  const ProcessGroup own = choices_.kept_apart ? ProcessGroup::kApart : ProcessGroup::kMain;
  // A new window's view shares the process of the view that asked for it.
  made_group_ = related ? engine_->panes().GroupOf(related, own) : own;
  if (!related) related = engine_->panes().ViewOf(own);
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
  hosted_ = HostedView(made_group_);
  failures_.ViewHosted();
  engine_->panes().AddView(view, hosted_.group);

  auto connect = [&](const char* signal, GCallback callback) {
    view_signals_.emplace_back(view, g_signal_connect(view, signal, callback, this));
  };
  connect("decide-policy", G_CALLBACK(OnDecidePolicy));
  connect("load-changed", G_CALLBACK(OnLoadChanged));
  connect("create", G_CALLBACK(OnCreate));
  auto watch = [&](const char* signal, GCallback callback) {
    view_signals_.emplace_back(view, g_signal_connect(view, signal, callback, &stall_));
  };
  watch("notify::is-web-process-responsive", G_CALLBACK(StallWatch::OnResponsiveness));
  watch("button-press-event", G_CALLBACK(StallWatch::OnViewPressed));
  auto fail = [&](const char* signal, GCallback callback) {
    view_signals_.emplace_back(view, g_signal_connect(view, signal, callback, &failures_));
  };
  fail("web-process-terminated", G_CALLBACK(LoadFailures::OnWebProcessTerminated));
  fail("load-failed", G_CALLBACK(LoadFailures::OnLoadFailed));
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

  webkit_web_view_set_is_muted(view, choices_.muted);
  webkit_web_view_set_zoom_level(view, choices_.zoom);
  overlays_.find_bar->SetView(view);
  if (overlays_.passwords) overlays_.passwords->SetView(view);
  MarkPlainDownloadsDropped(view, choices_.drops_plain_downloads);
  gtk_box_pack_start(GTK_BOX(slot_), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_widget_set_visible(GTK_WIDGET(view), choices_.engine_visible);
}

void WebKitPane::RetireView(WebKitWebView* requesting) {
  if (!view_) return;
  GRef<WebKitWebView> old = std::move(view_);
  view_signals_.clear();
  engine_->panes().ForgetView(old.get());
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
  hosted_.own_request_pending = true;
  hosted_.own_request_uri = std::move(uri);
  failures_.OwnLoadAsked();  // the user's load replaces our page
}

std::function<void()> WebKitPane::WhileAlive(std::function<void(WebKitPane&)> call) const {
  return [weak = std::weak_ptr<WebKitPane*>(self_), call = std::move(call)] {
    auto pane = weak.lock();
    if (pane && *pane) call(**pane);
  };
}

void WebKitPane::IssueOwnRequest(std::function<void(WebKitPane&)> request) {
  std::function<void()> issue = WhileAlive(std::move(request));
  stall_.Watch(issue);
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
  const std::string& failed = failures_.failed_address();
  const std::string address = failed.empty() ? LocationImpl() : failed;
  stall_.Watch(WhileAlive([address](WebKitPane& pane) {
    if (!pane.view_ || address.empty()) return;
    pane.ExpectOwnRequest(address);
    webkit_web_view_load_uri(pane.view_.get(), address.c_str());
  }));
  Reload(false);
}

void WebKitPane::Reload(bool bypass_cache) {
  WebKitWebView* view = view_.get();
  if (const std::string failed = failures_.failed_address(); !failed.empty()) {
    // Our failure page stands in for the page: reloading means trying the
    // failed address again.
    ExpectOwnRequest(failed);
    webkit_web_view_load_uri(view, failed.c_str());
    return;
  }
  ExpectOwnRequest(Text(webkit_web_view_get_uri(view)));
  if (bypass_cache)
    webkit_web_view_reload_bypass_cache(view);
  else
    webkit_web_view_reload(view);
}

Pane* WebKitPane::EnsureEngineImpl() {
  if (view_ || hosted_.engine_deferred) return this;
  if (g_create_depth == 0) {
    EnsureView();
  } else {
    hosted_.engine_deferred = true;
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
    if (auto pane = weak.lock(); pane && *pane && (*pane)->hosted_.engine_deferred)
      (*pane)->EnsureView();
}

void WebKitPane::SetEngineVisibleImpl(bool visible) {
  choices_.engine_visible = visible;
  if (view_) gtk_widget_set_visible(GTK_WIDGET(view_.get()), visible);
}

std::string WebKitPane::LocationImpl() const {
  return view_ ? Text(webkit_web_view_get_uri(view_.get())) : std::string();
}

std::string WebKitPane::TitleImpl() const {
  return view_ ? Text(webkit_web_view_get_title(view_.get())) : std::string();
}

void WebKitPane::SetDropsPlainDownloadsImpl(bool drops) {
  choices_.drops_plain_downloads = drops;
  if (view_) MarkPlainDownloadsDropped(view_.get(), drops);
}

void WebKitPane::SetRetriesFailedLoadsImpl(bool retries) { failures_.SetRetries(retries); }

void WebKitPane::SetMutedImpl(bool muted) {
  choices_.muted = muted;
  if (view_) webkit_web_view_set_is_muted(view_.get(), muted);
}

// --- load-changed ----------------------------------------------------------

void WebKitPane::OnLoadChanged(WebKitWebView*, int event, gpointer self_ptr) {
  auto* self = static_cast<WebKitPane*>(self_ptr);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->engine_->request_order().Sent(self);
      self->stall_.NoteProcessAnswers();  // the request is watched on until its page commits
      self->engine_->early_web_processes().End(
          self->hosted_.group);  // this page holds the process now
      self->hosted_.top_provisional = true;
      self->hosted_.own_request_pending = false;
      if (self->failures_.LoadStarted(Text(webkit_web_view_get_uri(self->view_.get())))) break;
      if (self->overlays_.passwords) self->overlays_.passwords->LoadStarted();
      Raise(self->OnLoadBegin);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      self->engine_->request_order().Released(self);  // the server has it
      break;
    case WEBKIT_LOAD_COMMITTED:
      self->engine_->request_order().Released(self);
      self->hosted_.top_provisional = false;
      self->committed_us_ = g_get_monotonic_time();
      self->stall_.RequestReachedEngine();
      self->hosted_.last_address = Text(webkit_web_view_get_uri(self->view_.get()));
      break;
    case WEBKIT_LOAD_FINISHED:
      self->engine_->request_order().Released(self);
      self->stall_.RequestReachedEngine();  // ended before its page committed
      self->hosted_.top_provisional = false;
      self->failures_.LoadFinished();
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
