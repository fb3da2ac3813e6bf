#include "browser/passwords/pane_passwords.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "browser/passwords/login_page.h"
#include "browser/passwords/login_script.h"
#include "browser/passwords/never_ask.h"
#include "browser/passwords/offer_switch.h"
#include "browser/passwords/password_bar.h"
#include "browser/passwords/secret_store.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// A submit counts for the load it starts only if that starts soon after.
constexpr auto kSubmitLifetime = std::chrono::seconds(10);
// How long the note about a filled or saved password stays.
constexpr unsigned kFilledNoteSeconds = 15;
constexpr unsigned kShortNoteSeconds = 5;

// One line in the program's log; never with a password in it.
void Log(const std::string& line) { g_message("%s", line.c_str()); }

class LoginMemory;

// The panes whose views share one content manager (one engine's), kept
// with that manager: its login reports reach each of them.
struct LoginListeners {
  std::vector<LoginMemory*> memories;
};
using SharedListeners = std::shared_ptr<LoginListeners>;
constexpr const char* kListeners = "velmaro-logins";

class LoginMemory : public PanePasswords {
 public:
  LoginMemory(LoginPage page, std::string offer_switch)
      : page_(std::move(page)),
        offer_switch_(std::move(offer_switch)),
        never_ask_(NeverAsk::DefaultPath()) {}
  ~LoginMemory() override {
    StopListening();
    *self_ = nullptr;
    if (cancellable_) g_cancellable_cancel(cancellable_.get());
  }

  GtkWidget* widget() const override { return bar_.widget(); }

  void SetView(WebKitWebView* view) override {
    Restart();
    view_ = support::GRef<WebKitWebView>::Share(view);
    submitted_.reset();
    awaiting_ = false;
    bar_.Hide();
    ListenTo(webkit_web_view_get_user_content_manager(view));
  }

  void LoadStarted() override {
    Restart();
    bar_.Hide();
    if (awaiting_) {
      // Another page replaced the one the submit asked for.
      submitted_.reset();
      awaiting_ = false;
    } else if (submitted_ &&
               std::chrono::steady_clock::now() - submitted_->when < kSubmitLifetime) {
      awaiting_ = true;
    } else {
      submitted_.reset();
    }
  }

  void LoadFailed() override {
    submitted_.reset();
    awaiting_ = false;
  }

  void LoadCompleted() override {
    const std::string shown = Shown();
    std::optional<Submitted> submitted;
    if (std::exchange(awaiting_, false)) submitted = std::move(submitted_);
    submitted_.reset();
    // A log-in that worked: the portal went on to another of its pages
    // without an error. Its log-in page again means the password was wrong.
    if (submitted && page_.SameOrigin(shown) && !page_.Is(shown) && Status() < 400)
      Offer(std::move(submitted->account));
    if (page_.Is(shown)) FillSaved();
  }

 private:
  struct Submitted {
    SavedAccount account;
    std::chrono::steady_clock::time_point when;
  };

  // The reports of every view sharing `manager` reach each pane, which
  // takes those its own view's page could have sent. Every pane that
  // remembers log-ins does so for the one portal, `page_`.
  void ListenTo(WebKitUserContentManager* manager) {
    if (!manager) return;
    SharedListeners* kept = support::KeptWith<SharedListeners>(manager, kListeners);
    if (!kept) {
      kept = &support::KeepWith(manager, kListeners, std::make_shared<LoginListeners>());
      InstallLoginScript(manager, page_,
                         [weak = std::weak_ptr<LoginListeners>(*kept)](const LoginReport& report) {
                           if (const auto listeners = weak.lock())
                             for (LoginMemory* memory : listeners->memories) memory->Take(report);
                         });
    }
    if (*kept == listeners_) return;
    StopListening();
    listeners_ = *kept;
    listeners_->memories.push_back(this);
  }

  void StopListening() {
    if (!listeners_) return;
    std::erase(listeners_->memories, this);
    listeners_.reset();
  }

  void Take(const LoginReport& report) {
    if (!view_ || !page_.Is(Shown())) return;
    if (report.kind == LoginReport::Kind::kSubmit) {
      submitted_ = Submitted{{report.user, report.password}, std::chrono::steady_clock::now()};
      awaiting_ = false;
      return;
    }
    for (const SavedAccount& account : saved_)
      if (account.user == report.user) return Fill(account);
  }

  // Late answers for the page before are dropped.
  void Restart() {
    if (cancellable_) g_cancellable_cancel(cancellable_.get());
    cancellable_ = support::GRef<GCancellable>::Adopt(g_cancellable_new());
    ++serial_;
  }

  std::string Shown() const {
    const gchar* uri = view_ ? webkit_web_view_get_uri(view_.get()) : nullptr;
    return uri ? uri : "";
  }

  unsigned Status() const {
    WebKitWebResource* main = view_ ? webkit_web_view_get_main_resource(view_.get()) : nullptr;
    WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
    return response ? webkit_uri_response_get_status_code(response) : 0;
  }

  // `call` on this pane's memory, made into one that does nothing once it
  // is gone or its view went on to another page.
  template <typename... Args>
  std::function<void(Args...)> WhileHere(
      std::type_identity_t<std::function<void(LoginMemory&, Args...)>> call) {
    return [weak = std::weak_ptr<LoginMemory*>(self_), serial = serial_,
            call = std::move(call)](Args... args) {
      auto self = weak.lock();
      if (self && *self && (*self)->serial_ == serial) call(**self, std::forward<Args>(args)...);
    };
  }

  void Offer(SavedAccount account) {
    const OfferSwitch offer = ReadOfferSwitch(offer_switch_);
    if (!offer.problem.empty()) Log("记住密码的设置没有读懂：" + offer.problem);
    if (!offer.offer) return Log("不提供记住密码：本机已关闭（" + offer_switch_ + "）");
    if (never_ask_.Has(page_.origin(), account.user)) return;
    store_.CheckUsable(
        WhileHere<const std::string&>([account](LoginMemory& self, const std::string& problem) {
          if (!problem.empty()) return Log("不提供记住密码：" + problem);
          self.store_.Find(self.page_.origin(),
                           self.WhileHere<const std::string&, std::vector<SavedAccount>>(
                               [account](LoginMemory& self, const std::string& problem,
                                         std::vector<SavedAccount> saved) {
                                 if (!problem.empty()) return Log("不提供记住密码：" + problem);
                                 self.Ask(account, saved);
                               }));
        }));
  }

  void Ask(const SavedAccount& account, const std::vector<SavedAccount>& saved) {
    auto same = std::find_if(saved.begin(), saved.end(),
                             [&](const SavedAccount& s) { return s.user == account.user; });
    if (same != saved.end() && same->password == account.password) return;
    const bool update = same != saved.end();
    // The choices outlive this page only as long as the bar shows them.
    auto save = [this, account] {
      store_.Save(page_.origin(), account.user, account.password,
                  [this](const std::string& problem) {
                    if (!problem.empty()) {
                      Log(problem);
                      bar_.Show(problem, {}, kShortNoteSeconds);
                      return;
                    }
                    bar_.Show("已记住此账号的密码", {}, kShortNoteSeconds);
                  });
    };
    auto never = [this, user = account.user] {
      std::string error;
      if (!never_ask_.Add(page_.origin(), user, error)) Log("“不再询问”没有记下：" + error);
    };
    if (update)
      bar_.Show("是否更新保存的密码？",
                {{"更新", save}, {"不更新", {}}, {"此账号不再询问", never}});
    else
      bar_.Show("是否记住此账号的密码？",
                {{"记住", save}, {"不记住", {}}, {"此账号不再询问", never}});
  }

  void FillSaved() {
    store_.Find(page_.origin(), WhileHere<const std::string&, std::vector<SavedAccount>>(
                                    [](LoginMemory& self, const std::string& problem,
                                       std::vector<SavedAccount> saved) {
                                      if (!problem.empty())
                                        return Log("不能填入保存的密码：" + problem);
                                      self.saved_ = std::move(saved);
                                      if (!self.saved_.empty()) self.Fill(self.saved_.front());
                                    }));
  }

  void Fill(const SavedAccount& account) {
    std::vector<std::string> users;
    for (const SavedAccount& s : saved_) users.push_back(s.user);
    FillLoginForm(view_.get(), page_, account.user, account.password, users, cancellable_.get(),
                  WhileHere<bool>([user = account.user](LoginMemory& self, bool filled) {
                    if (!filled) return;
                    self.filled_user_ = user;
                    self.bar_.Show("已填入保存的密码",
                                   {{"忘记此密码", [&self] { self.Forget(self.filled_user_); }}},
                                   kFilledNoteSeconds);
                  }));
  }

  void Forget(const std::string& user) {
    store_.Forget(page_.origin(), user, [this, user](const std::string& problem) {
      if (!problem.empty()) {
        Log(problem);
        bar_.Show(problem, {}, kShortNoteSeconds);
        return;
      }
      std::erase_if(saved_, [&](const SavedAccount& s) { return s.user == user; });
      bar_.Show("已忘记此密码", {}, kShortNoteSeconds);
    });
  }

  LoginPage page_;
  std::string offer_switch_;
  NeverAsk never_ask_;
  PasswordBar bar_;
  SecretStore store_;
  support::GRef<WebKitWebView> view_;
  support::GRef<GCancellable> cancellable_;
  unsigned serial_ = 0;                 // counts the view's top page loads
  std::optional<Submitted> submitted_;  // the log-in form's last submit
  bool awaiting_ = false;               // the load that submit started is on its way
  std::vector<SavedAccount> saved_;     // for the log-in page now shown
  std::string filled_user_;             // whose password was filled in last
  SharedListeners listeners_;           // of the content manager of its view
  std::shared_ptr<LoginMemory*> self_ = std::make_shared<LoginMemory*>(this);
};

}  // namespace

std::unique_ptr<PanePasswords> PanePasswords::For(const std::string& pane_name,
                                                  const PaneSettings& settings) {
  if (settings.login_page.empty() || pane_name != settings.login_pane) return nullptr;
  LoginPage page(settings.login_page);
  if (page.origin().empty()) return nullptr;
  return std::make_unique<LoginMemory>(std::move(page), settings.password_offer_switch);
}

}  // namespace browser
