// Prompts a test hands to its pane factory: the desktop's own, except that
// the test may answer the save question, read the notices, stand in for
// the programs outside or take the running downloads by setting the
// function of each (empty: the desktop's dialog, box, program or window
// again), and answer a page's dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "browser/desktop_prompts/desktop_prompts.h"

namespace browser::testing {

class AnsweredSaveQuestions final : public SaveQuestions {
 public:
  std::function<void(const SaveQuestion&, SaveAnswer)> answer;

  void Ask(const SaveQuestion& question, SaveAnswer answer_with) override {
    if (answer)
      answer(question, std::move(answer_with));
    else
      desktop_.Ask(question, std::move(answer_with));
  }

 private:
  SaveDialogs desktop_{std::make_shared<CentredOverPane>()};
};

// A read notice closes at once: nothing stays open.
class ReadNotices final : public Notices {
 public:
  std::function<void(GtkWindow* parent, const std::string& text)> read;

  void Show(GtkWindow* parent, const std::string& text, std::function<void()> closed) override {
    if (!read) return desktop_.Show(parent, text, std::move(closed));
    read(parent, text);
    if (closed) closed();
  }

 private:
  NoticeBoxes desktop_;
};

// `open` takes every address the engine hands outside: true when it was
// taken, false and the reason in `error` when not.
class AnsweredOpener final : public ExternalOpener {
 public:
  std::function<bool(const std::string& uri, std::string* error)> open;

  BrowserLaunch OpenInBrowser(const std::string& uri, BrowserTaken taken,
                              BrowserFailed failed) override {
    if (!open) return desktop_.OpenInBrowser(uri, std::move(taken), std::move(failed));
    BrowserLaunch launch;
    launch.started = open(uri, &launch.error);
    if (launch.started && taken) taken(launch.browser);
    return launch;
  }
  void OpenWithHandler(const std::string& uri,
                       std::function<void(bool launched, const std::string& error)> done) override {
    if (!open) return desktop_.OpenWithHandler(uri, std::move(done));
    std::string error;
    const bool launched = open(uri, &error);
    done(launched, error);
  }
  bool OpenWithDefault(const std::string& uri, std::string* error) override {
    return open ? open(uri, error) : desktop_.OpenWithDefault(uri, error);
  }

 private:
  DesktopPrograms desktop_;
};

// `show` takes each download that starts running, in place of its window.
class TakenDownloads final : public DownloadWindows {
 public:
  std::function<void(Download&)> show;

  void Show(Download& download) override { show ? show(download) : desktop_.Show(download); }

 private:
  ProgressWindows desktop_;
};

// `answer` takes the question about a page that does not answer (null: the
// program's own box); `asked` counts the questions.
class AnsweredStallQuestions final : public StallQuestions {
 public:
  std::function<void(std::function<void(bool stop)>)> answer;
  int asked = 0;
  int withdrawn = 0;

  std::function<void()> Ask(GtkWindow* parent,
                            std::function<void(bool stop)> answer_with) override {
    ++asked;
    if (!answer) return desktop_.Ask(parent, std::move(answer_with));
    answer(std::move(answer_with));
    return [this] { ++withdrawn; };
  }

 private:
  StallBoxes desktop_;
};

// Every page dialog is the program's own box, and is kept here (newest
// last) for the test to read and answer as the user does.
class AnsweredPageDialogs final : public PageDialogs {
 public:
  struct Asked {
    PageDialog dialog;
    std::function<void(const PageDialogAnswer&)> answer;
    std::function<void()> withdraw;  // the desktop box's
  };
  std::vector<std::shared_ptr<Asked>> open;

  std::function<void()> Show(GtkWidget* pane, const PageDialog& dialog,
                             std::function<void(const PageDialogAnswer&)> answer) override {
    auto asked = std::make_shared<Asked>(Asked{dialog, std::move(answer), nullptr});
    open.push_back(asked);
    asked->withdraw = desktop_.Show(pane, dialog, [this, asked](const PageDialogAnswer& given) {
      Forget(asked);
      asked->answer(given);
    });
    return [this, asked] {
      Forget(asked);
      asked->withdraw();
    };
  }
  // Answers the newest open dialog as its box would (`block`: with
  // 阻止此网页显示更多对话框 ticked); false when none is open, or `block` is
  // asked of one that does not offer it.
  bool AnswerNewest(bool accept, bool block, const std::string& text = "") {
    if (open.empty()) return false;
    auto asked = open.back();
    if (block && !asked->dialog.offers_block) return false;
    Forget(asked);
    asked->withdraw();
    asked->answer({.accepted = accept, .text = text, .block = block});
    return true;
  }
  bool NewestOffersBlock() const { return !open.empty() && open.back()->dialog.offers_block; }

 private:
  void Forget(const std::shared_ptr<Asked>& asked) { std::erase(open, asked); }
  PageDialogBoxes desktop_{std::make_shared<CentredOverPane>()};
};

struct FakePrompts {
  std::shared_ptr<AnsweredSaveQuestions> save = std::make_shared<AnsweredSaveQuestions>();
  std::shared_ptr<ReadNotices> notices = std::make_shared<ReadNotices>();
  std::shared_ptr<AnsweredOpener> external = std::make_shared<AnsweredOpener>();
  std::shared_ptr<TakenDownloads> downloads = std::make_shared<TakenDownloads>();
  // What the engine told a screen reader, in order.
  std::shared_ptr<std::vector<std::string>> announced =
      std::make_shared<std::vector<std::string>>();
  std::shared_ptr<AnsweredStallQuestions> stall = std::make_shared<AnsweredStallQuestions>();
  std::shared_ptr<AnsweredPageDialogs> page_dialogs = std::make_shared<AnsweredPageDialogs>();

  Prompts prompts() const {
    Prompts all = DesktopPrompts();
    all.save = save;
    all.notices = notices;
    all.external = external;
    all.downloads = downloads;
    all.announce = [told = announced](const std::string& text) { told->push_back(text); };
    all.stall = stall;
    all.page_dialogs = page_dialogs;
    return all;
  }
};

}  // namespace browser::testing
