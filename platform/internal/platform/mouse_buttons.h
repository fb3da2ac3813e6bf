// The toolkit's mouse button numbers in the program's terms, the same for
// the application's message filter and for the controls' own handlers.
#pragma once

#include <gdk/gdk.h>

#include "platform/events.h"

namespace platform {

inline MouseButton ButtonOf(unsigned button) {
  switch (button) {
    case GDK_BUTTON_PRIMARY: return MouseButton::Left;
    case GDK_BUTTON_MIDDLE: return MouseButton::Middle;
    case GDK_BUTTON_SECONDARY: return MouseButton::Right;
    default: return MouseButton::Other;
  }
}

}  // namespace platform
