// What a screen reader sees of a control painted on a surface: an ATK
// object of its own (a push button, a label or a status bar) that reports
// the control's name, states and screen extents, and for a button its
// "click" action.
#pragma once

#include <string>

typedef struct _AtkObject AtkObject;

namespace platform {

class GraphicControl;

// A new accessible object for `control` (a full reference for the caller).
AtkObject* NewControlAccessible(GraphicControl* control);
// The control is going away: the object reports itself defunct from now on.
void DetachControlAccessible(AtkObject* accessible);

// Announcements of changes to the object's control.
void AnnounceTextChanged(AtkObject* accessible, const std::string& old_text,
                         const std::string& new_text);
void AnnounceFocus(AtkObject* accessible, bool focused);

}  // namespace platform
