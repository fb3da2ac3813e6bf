#include "Unit1.h"

#include <string_view>

#include "browser/address.h"
#include "build_config.h"
#include "platform/resources.h"

TForm1* Form1 = nullptr;
std::string CurrentSectionCaption;

namespace {

using platform::Component;
using platform::ShiftState;

// The side panel's width: the main pane gives it up while the panel is
// shown and takes it back while it is closed.
constexpr int kSidePanelWidth = 208;

std::string PortalPage(const char* page) { return std::string(build_config::kPortalRoot) + page; }
std::string SitePage(const char* page) { return std::string(build_config::kSiteRoot) + page; }

std::string BuiltInLayout() { return std::string(platform::LoadResource("Unit1.layout").view()); }

// Only the catcher's own page is passed on, and only web addresses: frames
// would replace the pop-up with a fragment of it, and blank, script, file,
// data and blob addresses are not for a web page to open in the main pane.
bool IsForwardablePopup(const browser::BeforeNavigateArgs& args) {
  if (!args.top_level) return false;
  return browser::IsWebAddress(args.url);
}

}  // namespace

void HideShowcase() { Form1->p_show->SetVisible(false); }

TForm1::TForm1(browser::PaneFactory& panes) : TForm1(panes, BuiltInLayout(), "Unit1.layout") {}

TForm1::TForm1(browser::PaneFactory& panes, std::string_view layout, const std::string& source)
    : platform::Form("Form1") {
  LoadLayout(layout, source, Handlers(), panes);
  FindComponents();
  // The catcher is never seen, so it must not be heard either; and the main
  // pane repeats its plain requests, so the main pane saves their files.
  w2->SetMuted(true);
  w2->SetDropsPlainDownloads(true);
  // The frame's own keys (reload, find, zoom, ...) act on the main pane.
  SetFramePane(w);
  // The user has no way to open the showcase's and the side panel's pages
  // again, so these two try a failed load again by themselves.
  w_show->SetRetriesFailedLoads(true);
  w_company->SetRetriesFailedLoads(true);
  // The company's pages run apart from the portal's: nothing they do can
  // stop, crash or slow the teacher's page. The main pane's pop-ups stay
  // with the main pane (the catcher hosts them for it).
  w_show->SetKeptApart(true);
  w_company->SetKeptApart(true);
  // A page handed to the user's browser is told on the status line for a
  // moment; the load status it shows is left as it was and comes back.
  for (platform::WebBrowser* pane : {w, w2, w_show, w_company})
    pane->OnStatusNote = [this](Component*, const std::string& note) { nowstate->ShowNote(note); };
  w->OnTitleChange = [this](Component*, const std::string& title) { wTitleChange(title); };
}

void TForm1::FindComponents() {
#define TFORM1_FIND(Kind, name) name = Find<platform::Kind>(#name);
  TFORM1_COMPONENTS(TFORM1_FIND)
#undef TFORM1_FIND
}

platform::HandlerTable TForm1::Handlers() {
#define TFORM1_BIND(Event, name) \
  {#name, platform::BindMethod<platform::Event>(this, &TForm1::name)},
  return {TFORM1_HANDLERS(TFORM1_BIND)};
#undef TFORM1_BIND
}

// ---- Window frame ----

void TForm1::img_mainMouseDown(Component*, platform::MouseButton, ShiftState shift, int, int) {
  // The shift state, not the button: a left press while the right button is
  // held still moves the window, a right press alone does not.
  if (!(shift & platform::ssLeft)) return;
  router().ReleaseCapture();
  BeginSystemMove();
}

void TForm1::btn_closeClick(Component*) { Close(); }

void TForm1::btn_zuixiaohuaClick(Component*) { platform::Application::Instance()->Minimize(); }

// ---- Sections, toolbar and location label ----

// The keys, typing and a screen reader's focus follow the teacher to the
// page just asked for: the main pane's, or the showcase while it covers the
// main pane (a page out of sight must not take what the teacher types).
// Only a click into another pane takes them from there.
void TForm1::FocusPage() { (p_show->visible() ? w_show : w)->SetFocus(); }

void TForm1::OpenSection(platform::Image* tile, const char* page) {
  ForgetLogOut();
  HideShowcase();
  CurrentSectionCaption = tile->hint();
  w->Navigate(PortalPage(page));
}

void TForm1::TileClick(platform::Image* tile, const char* page) {
  OpenSection(tile, page);
  FocusPage();
}

void TForm1::b1Click(Component*) { TileClick(b1, "login.aspx"); }
void TForm1::b2Click(Component*) { TileClick(b2, "showlist.aspx?c=303"); }
void TForm1::b3Click(Component*) { TileClick(b3, "upload.aspx"); }
void TForm1::b4Click(Component*) { TileClick(b4, "ph.aspx"); }
void TForm1::b5Click(Component*) { TileClick(b5, "basic.aspx"); }
void TForm1::b6Click(Component*) { TileClick(b6, "mima.aspx"); }
void TForm1::b7Click(Component*) { TileClick(b7, "reg.aspx"); }

void TForm1::b8Click(Component*) {
  OpenSection(b8, "loginout.aspx");
  log_out_ = LogOut::kRequested;
  p_show->SetVisible(true);
  w_show->Navigate(SitePage("res_main.aspx"));
  FocusPage();
}

void TForm1::b1MouseMove(Component*, ShiftState, int, int) { url->SetCaption(b1->hint()); }
void TForm1::b2MouseMove(Component*, ShiftState, int, int) { url->SetCaption(b2->hint()); }
void TForm1::b3MouseMove(Component*, ShiftState, int, int) { url->SetCaption(b3->hint()); }
void TForm1::b4MouseMove(Component*, ShiftState, int, int) { url->SetCaption(b4->hint()); }
void TForm1::b5MouseMove(Component*, ShiftState, int, int) { url->SetCaption(b5->hint()); }
void TForm1::b6MouseMove(Component*, ShiftState, int, int) { url->SetCaption(b6->hint()); }
void TForm1::b7MouseMove(Component*, ShiftState, int, int) { url->SetCaption(b7->hint()); }
void TForm1::b8MouseMove(Component*, ShiftState, int, int) { url->SetCaption(b8->hint()); }

void TForm1::img_mainMouseMove(Component*, ShiftState, int, int) {
  url->SetCaption(CurrentSectionCaption);
}

// The keyboard's way over the tiles: the focused tile is named as the
// hovered one is, and leaving the tiles names the current section again.
void TForm1::TileEnter(Component* sender) {
  url->SetCaption(static_cast<platform::Image*>(sender)->hint());
}

void TForm1::TileExit(Component*) { url->SetCaption(CurrentSectionCaption); }

void TForm1::btn_gohomeClick(Component*) {
  ForgetLogOut();
  w->Navigate(PortalPage("main.aspx"));
  FocusPage();
}

// History and reload fail when there is nothing to go to; that is not worth
// a message, so the error is dropped.
void TForm1::btn_gobackClick(Component*) {
  ForgetLogOut();
  try {
    w->GoBack();
    FocusPage();
  } catch (...) {
  }
}

void TForm1::btn_gororwordClick(Component*) {
  ForgetLogOut();
  try {
    w->GoForward();
    FocusPage();
  } catch (...) {
  }
}

void TForm1::btn_shuaxinClick(Component*) {
  try {
    w->Refresh();
    FocusPage();
  } catch (...) {
  }
}

// ---- Load status and pop-up capture ----

void TForm1::wBeforeNavigate2(Component*, browser::BeforeNavigateArgs& args) {
  nowstate->SetCaption(texts::kLoading);
  // Only the log-out page's own load ends the log-out (not the end of the
  // page it replaces).
  if (log_out_ == LogOut::kRequested && args.top_level && args.url == PortalPage("loginout.aspx"))
    log_out_ = LogOut::kLoading;
}

void TForm1::wDownloadBegin(Component*) {
  nowstate->SetCaption(texts::kLoading);
  title_awaited_ = false;
}

// Only the title of a page that has just come is read out: a page that
// changes its title as it runs is not heard each time.
void TForm1::wTitleChange(const std::string& title) {
  if (!title_awaited_ || title.empty()) return;
  title_awaited_ = false;
  Announce(title);
}

void TForm1::wDownloadComplete(Component*) {
  nowstate->SetCaption(texts::kLoaded);
  // A screen reader hears the load's end and which page came; the engine
  // may tell the new page's title only just after.
  Announce(texts::kLoaded);
  const std::string title = w->Title();
  title_awaited_ = title.empty();
  Announce(title);
  if (log_out_ == LogOut::kLoading) ForgetLogOut();
}

// A failed load is not reported as complete.
void TForm1::wNavigateError(Component*) {
  nowstate->SetCaption(texts::kLoadFailed);
  Announce(texts::kLoadFailed);
  title_awaited_ = false;
  if (log_out_ == LogOut::kNone) return;
  // The portal never saw the log-out: the showcase's farewell would lie.
  // The failure page comes forward with its reload link, and a box says
  // plainly that the teacher is still logged in (after the engine's event).
  ForgetLogOut();
  HideShowcase();
  platform::Application::Instance()->ReportError(texts::kLogOutFailed);
}

void TForm1::wNewWindow2(Component*, browser::NewWindowArgs& args) {
  // The hidden catcher takes every pop-up; its own navigation brings the
  // address back to the main pane.
  args.pane = w2->EnsureEngine();
  w2->SetEngineVisible(false);
}

void TForm1::w2BeforeNavigate2(Component*, browser::BeforeNavigateArgs& args) {
  if (!IsForwardablePopup(args)) return;
  w->Navigate(args.url);
  FocusPage();
}

void TForm1::w_showNewWindow2(Component*, browser::NewWindowArgs&) {}

void TForm1::w_companyNewWindow2(Component*, browser::NewWindowArgs&) {}

// ---- Showcase overlay and side panel ----

void TForm1::FormShow(Component*) {
  w_show->Navigate(SitePage("res_main.aspx?c=303"));
  w_company->Navigate(SitePage("res_right.aspx"));
}

void TForm1::btn_guanrightClick(Component*) {
  p_right->SetVisible(false);
  btn_show_zhuangbei->SetVisible(true);
  w->SetWidth(w->width() + kSidePanelWidth);
  HideShowcase();
}

void TForm1::btn_show_zhuangbeiClick(Component*) {
  btn_show_zhuangbei->SetVisible(false);
  p_right->SetVisible(true);
  w->SetWidth(w->width() - kSidePanelWidth);
}

// ---- Right-button guard ----

void TForm1::ApplicationEvents1Message(const platform::Message& msg, bool& handled) {
  using Kind = platform::Message::Kind;
  // The keyboard's way to the page's menu gets the right button's answer.
  const bool menu_key = msg.kind == Kind::ContextMenuKey;
  if (!menu_key && ((msg.kind != Kind::ButtonDown && msg.kind != Kind::ButtonDoubleDown) ||
                    msg.button != platform::MouseButton::Right))
    return;
  for (platform::WebBrowser* pane : {w_show, w, w_company}) {
    if (!platform::IsChild(pane->handle(), msg.target)) continue;
    // A synthesized double press belongs to the physical press that came just
    // before it, which already answered; it is swallowed without a box.
    if (msg.kind == Kind::ButtonDown || menu_key) {
      auto* app = platform::Application::Instance();
      app->MessageBox(
          std::string(texts::kRightButtonMessagePrefix) + build_config::kSiteDisplayHost,
          app->title(), platform::MessageBoxIcon::None);
    }
    handled = true;
    return;
  }
}
