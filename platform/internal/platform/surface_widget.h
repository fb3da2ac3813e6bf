// The widget that a container paints its graphic controls on. Its accessible
// object is a panel whose children are those controls' accessible objects,
// so that screen readers find the buttons and labels drawn on it.
#pragma once

typedef struct _GtkWidget GtkWidget;
typedef struct _AtkObject AtkObject;

namespace platform {

class Container;
class GraphicControl;

GtkWidget* NewSurfaceWidget(Container* owner);
// The container is going away; the widget may live on a little longer.
void DetachSurfaceWidget(GtkWidget* surface);

// Tell screen readers that a control appeared on or left the surface.
void AnnounceChildAdded(Container* owner, GraphicControl* control, int index);
void AnnounceChildRemoved(Container* owner, GraphicControl* control, int index);
// The control on the surface that holds the keyboard focus (or none), so
// that the toolkit reports focus on it rather than on the surface.
void SetFocusObject(Container* owner, GraphicControl* control);

}  // namespace platform
