// Event types of the components, and the handler signatures that a layout
// can bind by name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

#include "browser/pane.h"

typedef struct _GtkWidget GtkWidget;

namespace platform {

class Component;

enum class MouseButton { Left, Right, Middle, Other };

// Modifier keys and mouse buttons held at the time of an event.
enum ShiftFlag : unsigned {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
};
using ShiftState = unsigned;

// A native window of the program, as the application-wide message event sees it.
using WindowHandle = GtkWidget*;

// True when `child` lies inside `parent` (child, grandchild, ...); a window is
// not its own child.
bool IsChild(WindowHandle parent, WindowHandle child);

// One input message taken from the queue, before it is delivered.
struct Message {
  enum class Kind {
    ButtonDown,
    ButtonDoubleDown,  // the toolkit's synthesized second (or third) press
    ButtonUp,
    MouseMove,
    Wheel,
    KeyDown,
    KeyUp,
    // The keyboard's menu key or Shift+F10 (a key press): a context menu
    // asked for from the keyboard, for the widget with the focus.
    ContextMenuKey,
    Other,
  };
  Kind kind = Kind::Other;
  MouseButton button = MouseButton::Other;
  WindowHandle target = nullptr;  // the widget the message is for (a key's: the focused one)
};

using NotifyEvent = std::function<void(Component* sender)>;
using MouseEvent =
    std::function<void(Component* sender, MouseButton button, ShiftState shift, int x, int y)>;
using MouseMoveEvent = std::function<void(Component* sender, ShiftState shift, int x, int y)>;
// A pane's event as its web-browser control passes it on: the sender, then
// the pane's arguments (BROWSER_PANE_EVENTS in pane.h; none: a NotifyEvent).
template <typename... Args>
using PaneEvent = std::function<void(Component* sender, Args...)>;
using BeforeNavigate2Event = PaneEvent<browser::BeforeNavigateArgs&>;
using NewWindow2Event = PaneEvent<browser::NewWindowArgs&>;
using StatusNoteEvent = PaneEvent<const std::string&>;
using MessageEvent = std::function<void(const Message& msg, bool& handled)>;

// A handler of any event a layout binds: each event's type is one of these.
using Handler = std::variant<NotifyEvent, MouseEvent, MouseMoveEvent, BeforeNavigate2Event,
                             NewWindow2Event, StatusNoteEvent, MessageEvent>;

// The published handlers of a form, by name, for the layout to bind.
using HandlerTable = std::map<std::string, Handler>;

// The function type of a handler for the event type Event (NotifyEvent:
// void(Component*), ...): a form declares its handlers with it.
template <typename Event>
struct HandlerSignatureOf;
template <typename... Args>
struct HandlerSignatureOf<std::function<void(Args...)>> {
  using type = void(Args...);
};
template <typename Event>
using HandlerSignature = typename HandlerSignatureOf<Event>::type;

// `method` of `object` as a handler for the event type Event.
template <typename Event, typename Object, typename... Args>
Handler BindMethod(Object* object, void (Object::*method)(Args...)) {
  return Event([object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); });
}

}  // namespace platform
