// The button that brings the side panel back, 42 x 23: a flat face with a
// list glyph and a drop-down triangle. The button is 40 x 25, so the last
// two columns never show.
#include "pictures.h"

namespace artwork {
namespace {

constexpr Rgb kFace{241, 241, 241};
constexpr Rgb kSlate{96, 110, 128};
constexpr Rgb kTriangle{56, 56, 56};

// Three rows of a 3 x 3 square and a bar (columns 6-19, rows 5-17).
void draw_list_glyph(cairo_t* cr) {
  for (int top : {5, 10, 15}) {
    fill_box(cr, {6, top, 8, top + 2}, kSlate);
    fill_box(cr, {11, top, 19, top + 2}, kSlate);
  }
}

// Down-pointing, columns 27-33, rows 10-14.
void draw_triangle(cairo_t* cr) {
  const Box area{27, 10, 33, 14};
  SavedState saved(cr);
  clip_to(cr, area);
  set_colour(cr, kTriangle);
  cairo_move_to(cr, area.left, area.top);
  cairo_line_to(cr, area.right + 1, area.top);
  cairo_line_to(cr, area.centre_x(), area.bottom + 1);
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace

Canvas draw_reopen_button(int scale) {
  Canvas canvas(42, 23, Canvas::Alpha::none, scale);
  cairo_t* cr = canvas.cr();
  fill_box(cr, {0, 0, 41, 22}, kFace);
  draw_list_glyph(cr);
  draw_triangle(cr);
  return canvas;
}

}  // namespace artwork
