// The widgets of a container, with the accessible objects screen readers
// see: the container's own window, whose children are its visible windows
// only (a hidden pane is not in the tree, as a hidden button is not), and
// the surface it paints its graphic controls on, whose children are those
// controls' accessible objects.
#pragma once

typedef struct _GtkWidget GtkWidget;
typedef struct _AtkObject AtkObject;

namespace platform {

class Container;
class GraphicControl;

GtkWidget* NewContainerWidget();
// A window of the container was shown or hidden.
void AnnounceWindowVisibility(GtkWidget* container, GtkWidget* child);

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
