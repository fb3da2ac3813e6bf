// Controls that paint on their parent's surface: pictures, hot-spots, labels.
#pragma once

#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/events.h"

typedef struct _PangoFontDescription PangoFontDescription;

namespace platform {

class ScaledPicture;

class GraphicControl : public Control {
 public:
  using Control::Control;
  bool IsWindowed() const final { return false; }

  // Paints the control; `cr` is in the parent's coordinates, clipped to the
  // area being redrawn.
  virtual void Paint(cairo_t* cr) = 0;
  // Asks the parent to repaint this control's rectangle.
  void Invalidate();

  NotifyEvent OnClick;
  MouseEvent OnMouseDown;
  MouseMoveEvent OnMouseMove;

 protected:
  void VisibilityChanged() override { Invalidate(); }
  void BoundsChanged(const Rect& old_bounds) override;
};

// A picture drawn unscaled from its top-left corner and cut at the control's
// edges (on a screen at 200 % from its pixels of that scale, at the same
// logical size); without a picture it is a hot-spot that paints nothing but
// still takes the mouse over its whole rectangle.
class Image : public GraphicControl {
 public:
  using GraphicControl::GraphicControl;
  void SetPicture(std::shared_ptr<ScaledPicture> picture) { picture_ = std::move(picture); }
  const ScaledPicture* picture() const { return picture_.get(); }
  void Paint(cairo_t* cr) override;

 private:
  std::shared_ptr<ScaledPicture> picture_;
};

struct Colour {
  unsigned char r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};

struct Font {
  std::string name = "MS Sans Serif";
  int height_px = 11;  // character height in pixels
  Colour colour;
};

// A transparent text label of fixed size: only the text is painted, from the
// top-left corner, on one line unless the text holds line breaks, and
// clipped to the rectangle.
class Label : public GraphicControl {
 public:
  explicit Label(std::string name);
  ~Label() override;

  const std::string& Caption() const { return caption_; }
  // Setting the text already shown does nothing at all; a new text repaints
  // the label's rectangle, background first.
  void SetCaption(const std::string& caption);
  void SetFont(const Font& font);
  const Font& font() const { return font_; }
  // How many times a new text asked for a repaint.
  int repaint_requests() const { return repaint_requests_; }

  void Paint(cairo_t* cr) override;

 private:
  std::string caption_;
  Font font_;
  PangoFontDescription* description_ = nullptr;
  int repaint_requests_ = 0;
};

}  // namespace platform
