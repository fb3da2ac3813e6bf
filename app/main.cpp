// The program's entry point: brings up the application, builds the main
// window, runs the message loop and takes everything down again.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Unit1.h"
#include "browser/engine_processes_on_exit.h"
#include "browser/prompts.h"
#include "browser/sandbox_failure.h"
#include "browser/software_rendering.h"
#include "browser/webkit_pane_factory.h"
#include "build_config.h"
#include "platform/resources.h"
#include "platform/single_instance.h"

int main() {
  // Before anything opens the display or makes the engine.
  browser::ChooseSoftwareRendering();
  platform::Application app;
  std::string error;

  // The program image started anew because the web engine's sandbox could
  // not start (browser/sandbox_failure.h): it only tells the user why.
  const std::string sandbox_failure = browser::TakeSandboxFailure();
  if (!sandbox_failure.empty()) {
    std::fprintf(stderr, "%s: %s\n", platform::Application::kProgramName, sandbox_failure.c_str());
    if (app.Initialize(error)) {
      app.SetTitle(texts::kApplicationTitle);
      app.ShowFatalError(sandbox_failure);
    }
    return 1;
  }

  // One window per user: a later start brings the running window forward
  // and ends, before it opens the display or builds anything.
  platform::SingleInstance instance(platform::Application::kProgramName);
  const char* startup_id = std::getenv("DESKTOP_STARTUP_ID");
  switch (instance.Claim("", startup_id ? startup_id : "", error)) {
    case platform::SingleInstance::Outcome::kHandedOver: return 0;
    case platform::SingleInstance::Outcome::kNoAnswer: {
      std::string no_display;  // without a display the message goes to stderr
      app.Initialize(no_display);
      app.ShowFatalError(std::string(texts::kApplicationTitle) + "已在运行，但它的窗口没有回应。");
      return 1;
    }
    case platform::SingleInstance::Outcome::kAlone:
      std::fprintf(stderr, "%s: 不能确认是否已有窗口在运行（%s），照常启动\n",
                   platform::Application::kProgramName, error.c_str());
      break;
    case platform::SingleInstance::Outcome::kFirst:
      if (!error.empty())
        std::fprintf(stderr, "%s: %s\n", platform::Application::kProgramName, error.c_str());
      break;
  }
  instance.on_activate = [&app](const std::string& id) { return app.BringToFront(id); };
  // While the program is still small: the web processes end with it even
  // when it is killed outright.
  browser::WatchForAKilledProgram();

  if (!app.Initialize(error)) {
    app.ShowFatalError(error);
    return 1;
  }
  app.SetTitle(texts::kApplicationTitle);

  std::unique_ptr<browser::WebKitPaneFactory> panes;
  std::unique_ptr<TForm1> form;
  try {
    app.SetIcon(platform::LoadResource("icon.png"));
    // The engine asks; the program answers, with the desktop's dialogs. Its
    // panes keep the engine's own settings; the main pane remembers the
    // portal's log-in.
    browser::Prompts prompts = browser::DesktopPrompts();
    prompts.announce = [&app](const std::string& text) { app.Announce(text); };
    browser::PaneSettings settings;
    settings.login_page = std::string(build_config::kPortalRoot) + "login.aspx";
    settings.login_pane = "w";
    settings.password_offer_switch = build_config::kPasswordSwitch;
    panes = std::make_unique<browser::WebKitPaneFactory>(std::move(prompts), settings);
    browser::WatchForSandboxFailure();
    form = std::make_unique<TForm1>(*panes);
    Form1 = form.get();
  } catch (const std::exception& e) {
    Form1 = nullptr;
    form.reset();
    app.ShowFatalError(e.what());
    return 1;
  }
  app.SetMainForm(form.get());
  app.Run();
  // The window is closed: the next start is a program of its own.
  instance.Release();
  // Files still coming in are not thrown away: the program (not its
  // window) stays until each download has completed or been cancelled, or
  // its failure box has been answered.
  panes->FinishDownloads();

  // Shutdown: the window goes with its components, then the section caption.
  form.reset();
  Form1 = nullptr;
  CurrentSectionCaption.clear();
  // No web process goes on after the program.
  browser::EndEngineProcesses();
  return 0;
}
