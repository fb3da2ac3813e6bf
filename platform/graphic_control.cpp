/*
 * Implements the controls that are painted on their parent's surface: the common base, a picture
 * and a text label. A change of look ends in Invalidate, which hands the control's bounds to the
 * parent for repainting. Labels also report text changes to screen readers. While a LabelChanges
 * object is alive these reports are held in one shared list, and the last such object to go
 * announces the net change of each label.
 */
#include "platform/graphic_control.h"

#include <glib-object.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/accessible_control.h"
#include "platform/container.h"
#include "platform/scaled_picture.h"
#include "support/gobject_ref.h"

namespace platform {

void GraphicControl::ReleaseAccessible::operator()(AtkObject* accessible) const {
  // Detaching comes first because others may hold references, so the object can live on after this
  // unref.
  DetachControlAccessible(accessible);
  g_object_unref(accessible);
}

GraphicControl::~GraphicControl() {
  // The parent may have this control as its focused one and must drop the pointer before it
  // dangles.
  if (parent()) parent()->ForgetFocusedControl(this);
}

std::string GraphicControl::AccessibleName() const {
  return accessible_name_.empty() ? hint() : accessible_name_;
}

AtkObject* GraphicControl::Accessible() {
  // Created on first request and then kept, so later calls return the same object.
  if (!accessible_) accessible_.reset(NewControlAccessible(this));
  return accessible_.get();
}

void GraphicControl::VisibilityChanged() {
  Invalidate();
  if (parent()) parent()->ControlVisibilityChanged(this);
}

void GraphicControl::Invalidate() {
  if (parent()) parent()->InvalidateRect(bounds());
}

void GraphicControl::BoundsChanged(const Rect& old_bounds) {
  if (!parent()) return;
  // A moved control needs both places repainted: the old one to uncover what lay beneath, the new
  // one through bounds(), which has already changed.
  parent()->InvalidateRect(old_bounds);
  Invalidate();
}

namespace {

// Device pixels per logical pixel of the surface being painted: the window's
// scale factor when GTK paints the window, 1 for a plain image surface.
int DeviceScaleOf(cairo_t* cr) {
  double x_scale = 1, y_scale = 1;
  cairo_surface_get_device_scale(cairo_get_group_target(cr), &x_scale, &y_scale);
  // Rounds up, so a scale of 1.25 asks for a picture at 2. The small subtraction keeps a rounding
  // error such as 2.0000001 from becoming 3.
  return std::max(1, static_cast<int>(std::ceil(std::max(x_scale, y_scale) - 1e-6)));
}

}  // namespace

void Image::Paint(cairo_t* cr) {
  if (!picture_) return;  // a hot-spot: the surface beneath shows through
  const Rect& r = bounds();
  // The picture is cropped, not stretched: one 100 wide in an 80 wide control shows its left 80,
  // and a smaller one leaves the rest unpainted.
  const int w = std::min(r.width, picture_->width());
  const int h = std::min(r.height, picture_->height());
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, r.left, r.top, w, h);
  cairo_clip(cr);
  cairo_set_source_surface(cr, picture_->Surface(DeviceScaleOf(cr)), r.left, r.top);
  cairo_paint(cr);
  cairo_restore(cr);
}

namespace {

// The labels changed while LabelChanges are alive, with what each said before.
int g_label_batches = 0;
// Holds at most one entry per label. The pointers are borrowed, which is why a label calls Forget
// in its destructor.
std::vector<std::pair<Label*, std::string>>& HeldLabelChanges() {
  static std::vector<std::pair<Label*, std::string>> held;
  return held;
}

}  // namespace

LabelChanges::LabelChanges() { ++g_label_batches; }

LabelChanges::~LabelChanges() {
  // Batches nest; an inner one leaves the announcing to the outermost.
  if (--g_label_batches > 0) return;
  auto held = std::move(HeldLabelChanges());
  HeldLabelChanges().clear();
  for (auto& [label, old] : held)
    if (old != label->Shown())
      if (AtkObject* accessible = label->ExistingAccessible())
        AnnounceTextChanged(accessible, old, label->Shown());
}

void LabelChanges::Forget(const Label* label) {
  auto& held = HeldLabelChanges();
  std::erase_if(held, [label](const auto& entry) { return entry.first == label; });
}

void Label::TellReaders(const std::string& old) {
  if (g_label_batches > 0) {
    auto& held = HeldLabelChanges();
    // Only the first old text is kept, so "1" to "2" to "3" is announced as one change from "1" to
    // "3".
    if (std::none_of(held.begin(), held.end(), [this](const auto& e) { return e.first == this; }))
      held.emplace_back(this, old);
    return;
  }
  if (AtkObject* accessible = ExistingAccessible()) AnnounceTextChanged(accessible, old, Shown());
}

// Passing font_ to SetFont builds description_ from the default font, so Paint has one from the
// start.
Label::Label(std::string name) : GraphicControl(std::move(name)) { SetFont(font_); }

Label::~Label() {
  LabelChanges::Forget(this);
  if (note_timer_) g_source_remove(note_timer_);
  if (description_) pango_font_description_free(description_);
}

void Label::SetFont(const Font& font) {
  font_ = font;
  if (description_) pango_font_description_free(description_);
  description_ = pango_font_description_new();
  // Fontconfig falls back from the named face to an installed one that has
  // the characters the text needs (the Chinese ones included).
  pango_font_description_set_family(description_, font_.name.c_str());
  // Pango counts in units of 1/PANGO_SCALE, so 12 px becomes 12 * 1024 = 12288.
  pango_font_description_set_absolute_size(description_, font_.height_px * PANGO_SCALE);
  Invalidate();
}

void Label::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  // Copied before the caption and note change, since readers are told the old text as well. A new
  // caption also ends a running note at once.
  std::string old = Shown();
  caption_ = caption;
  if (note_timer_) g_source_remove(std::exchange(note_timer_, 0u));
  note_.clear();
  ++repaint_requests_;
  Invalidate();
  TellReaders(old);
}

void Label::ShowNote(const std::string& note, unsigned ms) {
  // Restarting the timer gives the new note its full time, even if its text is the same as before.
  if (note_timer_) g_source_remove(std::exchange(note_timer_, 0u));
  std::string old = Shown();
  note_ = note;
  note_timer_ = g_timeout_add(
      ms,
      +[](gpointer self) {
        auto* label = static_cast<Label*>(self);
        // The source ends when this callback returns, so its id is cleared first; otherwise a
        // later SetCaption would try to remove it again.
        label->note_timer_ = 0;
        label->EndNote();
        return gboolean(G_SOURCE_REMOVE);
      },
      this);
  if (old == Shown()) return;
  ++repaint_requests_;
  Invalidate();
  TellReaders(old);
}

void Label::EndNote() {
  if (note_.empty()) return;
  std::string old = std::exchange(note_, std::string());
  // The note read the same as the caption, so nothing on screen changes.
  if (old == caption_) return;
  ++repaint_requests_;
  Invalidate();
  TellReaders(old);
}

void Label::Paint(cairo_t* cr) {
  const std::string& text = Shown();
  if (text.empty()) return;
  const Rect& r = bounds();
  // Text longer than the bounds is cut off; save and restore confine the clip to this label.
  cairo_save(cr);
  cairo_rectangle(cr, r.left, r.top, r.width, r.height);
  cairo_clip(cr);
  auto owned = support::GRef<PangoLayout>::Adopt(pango_cairo_create_layout(cr));
  PangoLayout* layout = owned.get();
  pango_layout_set_font_description(layout, description_);
  pango_layout_set_text(layout, text.c_str(), -1);
  cairo_set_source_rgb(cr, font_.colour.r / 255.0, font_.colour.g / 255.0, font_.colour.b / 255.0);
  cairo_move_to(cr, r.left, r.top);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

}  // namespace platform
