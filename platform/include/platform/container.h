// A windowed control that holds other controls: the form's client area and
// the panels. Its surface, the lowest of its windows, paints the graphic
// controls in layout order and routes the mouse among them; windowed
// children lie above the surface in layout order.
#pragma once

#include <vector>

#include "platform/graphic_control.h"
#include "platform/mouse_router.h"
#include "platform/win_control.h"

namespace platform {

class Form;
class GraphicControl;

class Container : public WinControl {
 public:
  explicit Container(std::string name);
  ~Container() override;

  // Appends a control in layout order and takes it into this container.
  void Insert(Control* control);
  const std::vector<Control*>& controls() const { return controls_; }

  // The rectangle that client-aligned children fill.
  virtual Rect ClientRect() const { return {0, 0, bounds().width, bounds().height}; }

  void InvalidateRect(const Rect& rect);
  // Puts the windows of the windowed children back into layout order; the
  // toolkit raises a window when it is shown.
  void Restack();
  // Moves and sizes a windowed child's window to its bounds.
  void PlaceChild(WinControl* child);

  // The colour of the surface where no control paints (the button face
  // unless the layout gives another).
  void SetColour(const Colour& colour);
  const Colour& colour() const { return colour_; }

  MouseRouter& router() { return router_; }
  GtkWidget* surface() const { return surface_.get(); }

  // The children a screen reader sees, in reading order: the visible graphic
  // controls that have a role and the visible windows, by their reading
  // order, ties in layout order. The surface itself is not among them.
  std::vector<Control*> AccessibleChildren() const;
  // Where `control` stands among them, or would stand while it is hidden;
  // -1 for a control a screen reader never sees.
  int AccessibleIndexOf(const Control* control) const;
  // A child was shown or hidden: screen readers are told.
  void AnnounceVisibility(Control* child);
  // A graphic control of this container was shown or hidden.
  void ControlVisibilityChanged(GraphicControl* control);

  // The control of this surface that takes the keyboard's input while the
  // surface has the focus; Enter and Space click it.
  GraphicControl* focused_control() const { return focused_; }
  void SetFocusedControl(GraphicControl* control);
  // A painted control going away (its form closing): the focus no longer
  // names it, for the focus change that the window's end still brings.
  void ForgetFocusedControl(const GraphicControl* control) {
    if (focused_ == control) focused_ = nullptr;
  }
  // True when `control` is the focused control and the surface has the focus.
  bool HasKeyboardFocusOn(const GraphicControl* control) const;
  // The form this container belongs to (itself for a form).
  virtual Form* OwnerForm();

 protected:
  virtual void PaintBackground(cairo_t* cr);
  void BoundsChanged(const Rect& old_bounds) override;

 private:
  static int OnDraw(GtkWidget*, cairo_t* cr, void* self);
  static int OnButton(GtkWidget*, void* event, void* self);
  static int OnMotion(GtkWidget*, void* event, void* self);
  static int OnLeave(GtkWidget*, void* event, void* self);
  static int OnEnter(GtkWidget*, void* event, void* self);
  static int OnKeyPress(GtkWidget*, void* event, void* self);
  static int OnFocusChange(GtkWidget*, void* event, void* self);
  void HoverChanged(GraphicControl* control);
  void PaintFocusRect(cairo_t* cr);
  std::vector<Control*> InReadingOrder(const Control* even_hidden) const;

  WidgetRef surface_;
  Colour colour_;
  std::vector<Control*> controls_;
  MouseRouter router_{controls_};
  GraphicControl* focused_ = nullptr;
};

// A panel: filled with the button face and framed by a one-pixel raised edge.
class Panel : public Container {
 public:
  using Container::Container;
  Rect ClientRect() const override { return {1, 1, bounds().width - 2, bounds().height - 2}; }

 protected:
  void PaintBackground(cairo_t* cr) override;
};

}  // namespace platform
