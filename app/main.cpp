// The program's entry point: brings up the application, builds the main
// window, runs the message loop and takes everything down again.
#include <memory>

#include "Unit1.h"
#include "browser/user_prompts.h"
#include "browser/webkit_pane_factory.h"
#include "platform/resources.h"

int main() {
  platform::Application app;
  std::string error;
  if (!app.Initialize(error)) {
    app.ShowFatalError(error);
    return 1;
  }
  app.SetTitle(texts::kApplicationTitle);
  // Errors that escape the panes' event handlers go to the program's error
  // box. (The engine's own notices stay non-blocking boxes of its own: they
  // come up inside its signals, where no nested loop may run.)
  browser::SetEventErrorReporter([&app](const std::string& what) { app.ShowException(what); });

  std::unique_ptr<browser::WebKitPaneFactory> panes;
  std::unique_ptr<TForm1> form;
  try {
    app.SetIcon(platform::LoadResource("icon.png"), platform::LoadResource("icon@2x.png"));
    panes = std::make_unique<browser::WebKitPaneFactory>();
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

  // Shutdown: the window goes with its components, then the section caption.
  form.reset();
  Form1 = nullptr;
  CurrentSectionCaption.clear();
  return 0;
}
