// A top-level window: borderless, of fixed size, framed by a one-pixel border
// of the window colour around its client area, and centred on the primary
// screen when it is first shown.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/container.h"
#include "platform/events.h"
#include "platform/focus_order.h"
#include "platform/hint_controller.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkCssProvider GtkCssProvider;

namespace browser {
class PaneFactory;
}

namespace platform {

class Announcer;
class HintWindow;
class WebBrowser;

class Form : public Container {
 public:
  static constexpr int kBorder = 1;

  explicit Form(std::string name);
  ~Form() override;

  // Builds the components from a layout text (see layout_reader.h), binding
  // their events to `handlers` by name. Throws LayoutError naming the line
  // of anything it does not know.
  void LoadLayout(std::string_view text, const std::string& source, const HandlerTable& handlers,
                  browser::PaneFactory& panes);

  Component* FindComponent(std::string_view name) const;
  // The named component as a T; throws when it is missing or of another kind.
  template <typename T>
  T* Find(std::string_view name) const {
    auto* component = dynamic_cast<T*>(FindComponent(name));
    if (!component) ThrowMissing(name);
    return component;
  }
  // Takes ownership; components are destroyed in reverse order of adoption.
  void Adopt(std::unique_ptr<Component> component);

  GtkWindow* window() const { return window_; }
  Form* OwnerForm() override { return this; }
  HintController& hints() { return *hints_; }

  void SetCaption(const std::string& caption);
  void SetClientSize(int width, int height);
  // The window colour: the client area and the one-pixel border around it.
  void SetColour(const Colour& colour);

  // Shows the form the first time: the show event runs, then the window is
  // centred and shown. Later calls only bring it back to the front.
  void Show();
  bool shown() const { return shown_; }
  // Brings the shown window to the front, restoring it when minimised, and
  // gives it the focus, for another start of the program (`startup_id`: that
  // start's startup-notification id, or ""). Does nothing before the first
  // showing or after closing.
  void BringToFront(const std::string& startup_id);
  // Closes the form; nothing can refuse.
  void Close();
  bool closed() const { return closed_; }
  // Lets the window manager move the window with the pointer, as if the
  // current press were on a title bar.
  void BeginSystemMove();
  void Minimize();
  // The pane whose browser keys (reload, find, zoom, ...) the frame's own
  // keys give: keys that reach the window with no pane taking them.
  void SetFramePane(WebBrowser* pane) { frame_pane_ = pane; }

  // Keyboard focus. Focus cues (the focus rectangle) show only once the
  // keyboard has been used in the window, as on the desktop the program
  // comes from; mouse users never see them.
  bool focus_cues_shown() const { return focus_cues_; }
  // Gives the keyboard focus to a control painted on a surface.
  bool FocusControl(GraphicControl* control);
  // Moves the focus as Tab (forward) or Shift+Tab does.
  void MoveFocus(bool forward);
  // A control was hidden. When it held the keyboard focus, or held the
  // control that did, the focus goes on to the next stop.
  void ControlHidden(const Control* control);
  // A surface's focused control changed: the control that holds the
  // window's focus (OnEnter, OnExit) may have too.
  void FocusedControlChanged();

  // Tells a screen reader `text` without moving its focus (a new page, the
  // end of a load or a download); texts told at once are spoken as one.
  void Announce(const std::string& text);
  // What the window told last (for tests).
  const std::string& announced() const;

  NotifyEvent OnShow;
  // Set by the application for its main form.
  std::function<void()> on_closed;

 private:
  [[noreturn]] static void ThrowMissing(std::string_view name);
  static int OnDelete(GtkWidget*, void*, void* self);
  static int OnFrameKey(GtkWidget*, void* key, void* self);
  static int OnFocus(GtkWidget*, int direction, void* self);
  static int OnKeyPress(GtkWidget*, void* event, void* self);
  static void OnSetFocus(GtkWidget*, GtkWidget* widget, void* self);
  // The stop that holds the focus now, or else the last one that did.
  FocusStop CurrentStop() const;
  FocusStop StopOf(GtkWidget* widget) const;
  bool Enter(const FocusStop& stop, bool forward);
  void FocusFrom(const FocusStop& from, bool forward);
  static int Refocus(void* self);
  // Makes the control that `focus` (the window's focus widget) stands for
  // the active one, telling the old one it lost the focus and the new one
  // that it has it.
  void TrackFocus(GtkWidget* focus);

  GtkWindow* window_;
  GtkCssProvider* border_css_;  // owned by the window's style context
  std::vector<std::unique_ptr<Component>> components_;
  std::unique_ptr<HintWindow> hint_window_;
  std::unique_ptr<HintController::Timers> hint_timers_;
  std::unique_ptr<HintController> hints_;
  std::unique_ptr<Announcer> announcer_;
  WebBrowser* frame_pane_ = nullptr;
  bool shown_ = false;
  bool closed_ = false;
  bool focus_cues_ = false;
  bool showing_now_ = false;
  FocusStop last_stop_;
  GraphicControl* active_control_ = nullptr;  // the painted control with the focus
  unsigned refocus_idle_ = 0;
  unsigned last_key_time_ = 0;  // of the latest key press in the window
  unsigned moved_for_key_ = 0;  // the key press that moved the focus last
};

}  // namespace platform
