// Controls that paint on their parent's surface: pictures, hot-spots, labels.
#pragma once

#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/events.h"

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _AtkObject AtkObject;

namespace platform {

class ScaledPicture;

// What a screen reader is told a control is; Ignored keeps it out of its view.
enum class AccessibleRole { Ignored, PushButton, Label, StatusBar };

class GraphicControl : public Control {
 public:
  using Control::Control;
  ~GraphicControl() override;
  bool IsWindowed() const final { return false; }

  // Paints the control; `cr` is in the parent's coordinates, clipped to the
  // area being redrawn.
  virtual void Paint(cairo_t* cr) = 0;
  // Asks the parent to repaint this control's rectangle.
  void Invalidate();

  // Runs the click handler: a click of the mouse, Enter or Space on the
  // focused control and a screen reader's "click" all come here.
  void Click() {
    if (OnClick) OnClick(this);
  }

  NotifyEvent OnClick;
  MouseEvent OnMouseDown;
  MouseMoveEvent OnMouseMove;
  // The window's keyboard focus arrived at the control, or left it for
  // another control or pane of the window (not when the window as a whole
  // loses the focus).
  NotifyEvent OnEnter;
  NotifyEvent OnExit;

  // What a screen reader sees of the control.
  virtual AccessibleRole accessible_role() const { return AccessibleRole::Ignored; }
  // The name it speaks.
  virtual std::string AccessibleName() const;
  void set_accessible_name(std::string name) { accessible_name_ = std::move(name); }
  // The control's accessible object, made the first time it is asked for.
  AtkObject* Accessible();

  // A control with a tab order takes the keyboard focus; among its
  // container's controls the lower order comes first.
  bool tab_stop() const { return tab_order_ >= 0; }
  int tab_order() const { return tab_order_; }
  void set_tab_order(int order) { tab_order_ = order; }

 protected:
  void VisibilityChanged() override;
  void BoundsChanged(const Rect& old_bounds) override;
  // The accessible object if it has been made already, else nullptr.
  AtkObject* ExistingAccessible() const { return accessible_.get(); }

 private:
  // Lets the object go, telling it that its control is gone.
  struct ReleaseAccessible {
    void operator()(AtkObject* accessible) const;
  };
  std::string accessible_name_;
  std::unique_ptr<AtkObject, ReleaseAccessible> accessible_;
  int tab_order_ = -1;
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
  // A picture that can be clicked is a push button; others are decoration.
  AccessibleRole accessible_role() const override {
    return OnClick ? AccessibleRole::PushButton : AccessibleRole::Ignored;
  }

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

  const std::string& caption() const { return caption_; }
  // Setting the text already shown does nothing at all; a new text repaints
  // the label's rectangle, background first.
  void SetCaption(const std::string& caption);
  // Shows `note` in place of the caption for `ms` milliseconds, then the
  // caption again. The caption stays what it was; a new caption ends the
  // note at once, so the note never hides a change of what the label says.
  void ShowNote(const std::string& note, unsigned ms = kNoteMs);
  static constexpr unsigned kNoteMs = 4000;
  // What the label shows now: the note while it lasts, else the caption.
  const std::string& Shown() const { return note_.empty() ? caption_ : note_; }
  void SetFont(const Font& font);
  const Font& font() const { return font_; }
  // A label, or the status bar whose changes screen readers speak.
  AccessibleRole accessible_role() const override { return role_; }
  void set_accessible_role(AccessibleRole role) { role_ = role; }
  // A label's name is its text.
  std::string AccessibleName() const override { return Shown(); }
  // How many times a new text asked for a repaint.
  int repaint_requests() const { return repaint_requests_; }

  void Paint(cairo_t* cr) override;

 private:
  friend class LabelChanges;
  // Tells screen readers the change from `old` to what the label shows now.
  void TellReaders(const std::string& old);
  void EndNote();

  std::string caption_;
  std::string note_;
  unsigned note_timer_ = 0;
  Font font_;
  PangoFontDescription* description_ = nullptr;
  int repaint_requests_ = 0;
  AccessibleRole role_ = AccessibleRole::Label;
};

// While one lives, labels tell screen readers their new texts only at its
// end, each once, as the change from what it said before: a focus move that
// leaves one control and enters the next names the new one, not a step
// between.
class LabelChanges {
 public:
  LabelChanges();
  ~LabelChanges();
  LabelChanges(const LabelChanges&) = delete;
  LabelChanges& operator=(const LabelChanges&) = delete;
  // A label going away is told nothing more.
  static void Forget(const Label* label);
};

}  // namespace platform
