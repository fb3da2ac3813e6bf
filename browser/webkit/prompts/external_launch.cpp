/*
 * Hands addresses to the user's browser or default application through the prompts' external
 * opener, and turns failures into notices. A browser can fail at once, told by the returned
 * BrowserLaunch, or later, told by a callback; both ways end in ShowBrowserFailure() and share the
 * box's flag.
 */
#include "browser/prompts/external_launch.h"

#include <memory>

#include <gtk/gtk.h>
#include "browser/detail_line.h"
#include "browser/prompts/external_opener.h"
#include "browser/prompts/notices.h"

#include "support/gobject_ref.h"

namespace browser {
namespace {

// One box at a time: pages that open pop-ups by the dozen would stack one each.
void ShowBrowserFailure(const std::shared_ptr<bool>& open, Notices& notices, GtkWindow* parent,
                        const std::string& first_line, const std::string& uri,
                        const std::string& error) {
  if (*open) return;
  *open = true;
  // Closing the notice clears the flag; until then later failures are dropped.
  notices.Show(parent,
               first_line + "\n请复制下面的地址，在浏览器中打开：\n" + uri + DetailLine(error),
               [open] { *open = false; });
}

}  // namespace

void OpenInUserBrowser(const Prompts& prompts, const BrowserFailureBox& box, GtkWindow* parent,
                       const std::string& uri, std::function<void(const std::string& note)> taken) {
  // A failure may be told after this function has returned, so the callback holds a share in the
  // window and its own copy of the address.
  auto owner = support::GRef<GtkWindow>::Share(parent);
  const BrowserLaunch launch = prompts.external->OpenInBrowser(
      uri,
      [taken = std::move(taken)](const std::string& browser) {
        if (taken)
          taken(browser.empty() ? "已将网页交给默认浏览器打开"
                                : "已将网页交给浏览器“" + browser + "”打开");
      },
      [open = box.open, notices = prompts.notices, owner, uri](const std::string& browser,
                                                               const std::string& error) {
        ShowBrowserFailure(open, *notices, owner.get(),
                           "浏览器“" + browser + "”未能启动，网页没有打开。", uri, error);
      });
  // Started is not yet taken: the callbacks above tell the outcome.
  if (launch.started) return;
  // An empty browser name means that none was found to start, which gets its own words.
  ShowBrowserFailure(box.open, *prompts.notices, parent,
                     launch.browser.empty()
                         ? "无法打开网页：系统中没有设置默认浏览器。"
                         : "无法打开网页：浏览器“" + launch.browser + "”无法启动。",
                     uri, launch.error);
}

void OpenWithDefaultApplication(const Prompts& prompts, GtkWindow* parent, const std::string& uri,
                                const std::string& what) {
  std::string error;
  // No flag is kept here, so several of these notices may be asked for in a row.
  if (!prompts.external->OpenWithDefault(uri, &error))
    prompts.notices->Show(parent, what + "\n系统中没有可以打开它的程序。" + DetailLine(error),
                          nullptr);
}

}  // namespace browser
