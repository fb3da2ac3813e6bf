// The widgets of a container, with the accessible objects screen readers
// see: the container's own window, whose children are its visible painted
// controls and its visible windows in reading order (a hidden pane is not
// in the tree, as a hidden button is not), and the surface it paints its
// controls on, which is no part of the tree: it only passes the keyboard
// focus on to the control that holds it.
#pragma once

typedef struct _GtkWidget GtkWidget;
typedef struct _AtkObject AtkObject;

namespace platform {

class Container;
class Control;
class GraphicControl;
class WinControl;

GtkWidget* NewContainerWidget();
GtkWidget* NewSurfaceWidget();
// The container's window answers screen readers for `owner` from now on;
// until the container is going away (the widgets may live on a little longer).
void AttachContainerWidgets(Container* owner);
void DetachContainerWidgets(Container* owner);
// The accessible object of the container's window: its controls' parent.
AtkObject* ContainerAccessible(Container* owner);
// Makes the container's window the accessible parent of a window inside it.
void SetAccessibleParent(WinControl* child, Container* owner);

// Tell screen readers that a child (a painted control or a window) was
// shown or hidden, at `index` among the container's accessible children.
void AnnounceChildVisibility(Container* owner, Control* child, int index);
// The control on the surface that holds the keyboard focus (or none), so
// that the toolkit reports focus on it rather than on the surface.
void SetFocusObject(Container* owner, GraphicControl* control);

}  // namespace platform
