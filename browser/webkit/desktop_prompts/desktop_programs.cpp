/*
 * Passes addresses on to other programs of the desktop. Browser launches go through LaunchBrowser
 * with the caller's two callbacks, while the other two methods use GIO's default handler for the
 * address: one reports later through a callback, the other blocks and returns the result.
 */
#include <gio/gio.h>

#include <memory>

#include "browser/desktop_prompts/desktop_prompts.h"
#include "browser/prompts/launch_context.h"
#include "support/gobject_ref.h"

namespace browser {

BrowserLaunch DesktopPrograms::OpenInBrowser(const std::string& uri, BrowserTaken taken,
                                             BrowserFailed failed) {
  return LaunchBrowser(uri, std::move(taken), std::move(failed));
}

void DesktopPrograms::OpenWithHandler(
    const std::string& uri, std::function<void(bool launched, const std::string& error)> done) {
  // Not waited on: the launch's report to the session bus must not hold up
  // the window.
  using Done = std::function<void(bool, const std::string&)>;
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), OtherProgramLaunchContext().get(), nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        // Takes back the heap copy made for the C callback, so it is freed once done has run.
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        support::GErrorPtr failure;
        const bool launched = g_app_info_launch_default_for_uri_finish(result, failure.out());
        (*done)(launched,
                launched ? std::string() : std::string(failure.message() ? failure.message() : ""));
      },
      new Done(std::move(done)));
}

bool DesktopPrograms::OpenWithDefault(const std::string& uri, std::string* error) {
  support::GErrorPtr failure;
  if (g_app_info_launch_default_for_uri(uri.c_str(), OtherProgramLaunchContext().get(),
                                        failure.out()))
    return true;
  // Written on failure only, and a caller that does not want the text may pass null.
  if (error) *error = failure.message();
  return false;
}

}  // namespace browser
