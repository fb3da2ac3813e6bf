// The application object: title, icon, main form, the message loop with its
// application-wide message event, modal message boxes and the report of
// errors that escape an event handler.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/component.h"
#include "platform/events.h"

typedef union _GdkEvent GdkEvent;

namespace platform {

class ApplicationEvents;
class Form;

enum class MessageBoxIcon { None, Stop };

class Application {
 public:
  // The program's identity on the desktop: the window class and the folders
  // named after the program.
  static constexpr const char* kProgramName = "velmaro";

  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  static Application* Instance() { return instance_; }

  // Starts the toolkit and installs the message event. Returns false, with
  // the reason in `error`, when no display can be opened.
  bool Initialize(std::string& error);

  void SetTitle(const std::string& title);
  const std::string& title() const { return title_; }
  // The icon of every window of the program (PNG data).
  void SetIcon(const Bytes& png);

  // The first form given becomes the main form (later calls change
  // nothing): closing it ends the loop.
  void SetMainForm(Form* form);

  // Shows the main form and runs the message loop until the program is told
  // to end.
  void Run();
  void Terminate();
  // Minimises the application as a whole: the main form leaves the screen
  // and only its taskbar entry stays.
  void Minimize();
  // Tells a screen reader `text` through the main form (see Form::Announce).
  void Announce(const std::string& text);
  // Another start of the program asks for its window: the main form comes
  // to the front with the focus, and an open message box above it. Returns
  // false once the main form has been closed (nothing to bring forward);
  // true while the program is still starting, as its window is about to
  // come up anyway.
  bool BringToFront(const std::string& startup_id);

  // Runs an event handler: the one place where handler errors are caught.
  // An error that escapes it is shown in the error box and the program goes
  // on. Inside an engine callback the box waits until the callback has
  // returned, since its modal loop must not run inside the engine's signal.
  template <typename F>
  void Invoke(F&& handler) {
    try {
      handler();
    } catch (const std::exception& e) {
      ReportError(e.what());
    } catch (...) {
      ReportError(kUnknownError);
    }
  }
  static constexpr const char* kUnknownError = "发生了未知错误。";
  // Shows `message` in the error box, at once or, inside an engine
  // callback, right after it.
  void ReportError(const std::string& message);
  void ShowException(const std::string& message);

  // Marks the time a pane's engine spends in the program's handlers (one of
  // its signals is on the stack). No message box may open meanwhile.
  class EngineCallback {
   public:
    EngineCallback();
    ~EngineCallback();
    EngineCallback(const EngineCallback&) = delete;
    EngineCallback& operator=(const EngineCallback&) = delete;
  };
  bool InEngineCallback() const { return engine_callbacks_ > 0; }

  // A modal message box with one 确定 button that is both default and
  // cancel. While it is open the program's other windows take no input.
  void MessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon);
  // The box shown when start-up fails, before the process ends with status 1.
  void ShowFatalError(const std::string& message);

  // The message boxes open now, innermost last (for tests and for closing).
  const std::vector<GtkWidget*>& open_boxes() const { return modal_; }
  int boxes_shown() const { return boxes_shown_; }

  void AddMessageListener(ApplicationEvents* listener);
  void RemoveMessageListener(ApplicationEvents* listener);

 private:
  static void DispatchEvent(GdkEvent* event, void* self);
  void Dispatch(GdkEvent* event);
  bool InputDisabled(GdkEvent* event) const;

  static Application* instance_;
  std::string title_;
  Form* main_form_ = nullptr;
  bool initialized_ = false;
  bool terminated_ = false;
  bool running_ = false;
  std::vector<ApplicationEvents*> listeners_;
  std::vector<GtkWidget*> modal_;
  int boxes_shown_ = 0;
  int engine_callbacks_ = 0;
  std::vector<std::string> deferred_errors_;  // waiting for the engine to return
  unsigned deferred_source_ = 0;
};

// The non-visual component that connects a form's handler to the
// application-wide message event.
class ApplicationEvents : public Component {
 public:
  explicit ApplicationEvents(std::string name);
  ~ApplicationEvents() override;
  MessageEvent OnMessage;
};

// Translates a toolkit event into the message the message event sees.
Message MessageFromEvent(const GdkEvent* event);

}  // namespace platform
