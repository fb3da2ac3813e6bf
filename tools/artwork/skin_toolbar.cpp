// The toolbar of the skin (rows 115-148): home, back and forward glyphs and
// the address box. The buttons are drawn once; they have no hover or
// pressed look, and back and forward are always grey.
#include "skin_parts.h"
#include "text.h"

#include <cmath>

namespace artwork {
namespace {

constexpr Rgb kHomeBlue{38, 126, 206};
constexpr Rgb kHomeBlueDark{24, 92, 160};
constexpr Rgb kArrowGrey{128, 128, 128};
constexpr Rgb kSeparatorDark{205, 205, 205};
constexpr Rgb kFrameGrey{172, 172, 172};
constexpr Rgb kDividerGrey{196, 196, 196};
constexpr Rgb kDividerLight{226, 226, 226};
constexpr Rgb kMarkGrey{96, 96, 96};
constexpr Rgb kLabelText{51, 51, 51};
constexpr Rgb kRefreshGrey{120, 120, 120};
constexpr Rgb kFolderYellow{246, 200, 86};
constexpr Rgb kFolderBack{226, 168, 52};
constexpr Rgb kFolderEdge{190, 138, 36};

constexpr int kToolbarTop = 115;
constexpr int kToolbarBottom = 148;

void draw_home(cairo_t* cr) {
  const Box glyph{15, 123, 35, 141};
  SavedState saved(cr);
  clip_to(cr, glyph);
  const double mid = glyph.centre_x();
  // Roof: a broad triangle with a darker rim.
  set_colour(cr, kHomeBlue);
  cairo_move_to(cr, mid, glyph.top);
  cairo_line_to(cr, glyph.right + 1, 132);
  cairo_line_to(cr, glyph.left, 132);
  cairo_close_path(cr);
  cairo_fill(cr);
  set_colour(cr, kHomeBlueDark);
  cairo_set_line_width(cr, 1.4);
  cairo_move_to(cr, glyph.left, 132);
  cairo_line_to(cr, mid, glyph.top + 0.6);
  cairo_line_to(cr, glyph.right + 1, 132);
  cairo_stroke(cr);
  // Walls and a light door.
  fill_box(cr, {18, 131, 32, 141}, kHomeBlue);
  fill_box(cr, {23, 134, 27, 141}, kWhite);
}

// A block arrow: a triangular head and a shaft, pointing left or right.
void draw_arrow(cairo_t* cr, Box glyph, bool points_left) {
  SavedState saved(cr);
  clip_to(cr, glyph);
  if (!points_left) {
    // Mirror around the box's vertical centre line.
    cairo_translate(cr, glyph.left + glyph.right + 1, 0);
    cairo_scale(cr, -1, 1);
  }
  const double left = glyph.left;
  const double right = glyph.right + 1;
  const double top = glyph.top;
  const double bottom = glyph.bottom + 1;
  const double mid = (top + bottom) / 2;
  const double neck = left + (right - left) * 0.5;
  set_colour(cr, kArrowGrey);
  cairo_move_to(cr, left, mid);
  cairo_line_to(cr, neck, top);
  cairo_line_to(cr, neck, mid - 3.5);
  cairo_line_to(cr, right, mid - 3.5);
  cairo_line_to(cr, right, mid + 3.5);
  cairo_line_to(cr, neck, mid + 3.5);
  cairo_line_to(cr, neck, bottom);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Thin vertical lines between home and back, and between back and forward.
void draw_separators(cairo_t* cr) {
  fill_box(cr, {47, kToolbarTop, 47, kToolbarBottom}, kSeparatorDark);
  fill_box(cr, {48, kToolbarTop, 48, kToolbarBottom}, kWhite);
  fill_box(cr, {98, kToolbarTop, 98, kToolbarBottom}, kSeparatorDark);
}

void draw_folder(cairo_t* cr) {
  const Box icon{155, 126, 171, 138};
  SavedState saved(cr);
  clip_to(cr, icon);
  // Back sheet with its tab, then the front flap.
  set_colour(cr, kFolderBack);
  cairo_move_to(cr, 155.5, 138.5);
  cairo_line_to(cr, 155.5, 126.5);
  cairo_line_to(cr, 161.5, 126.5);
  cairo_line_to(cr, 163.5, 128.5);
  cairo_line_to(cr, 170.5, 128.5);
  cairo_line_to(cr, 170.5, 138.5);
  cairo_close_path(cr);
  cairo_fill_preserve(cr);
  set_colour(cr, kFolderEdge);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  set_colour(cr, kFolderYellow);
  cairo_move_to(cr, 155.5, 138.5);
  cairo_line_to(cr, 157.5, 131.5);
  cairo_line_to(cr, 171.5, 131.5);
  cairo_line_to(cr, 170.5, 138.5);
  cairo_close_path(cr);
  cairo_fill_preserve(cr);
  set_colour(cr, kFolderEdge);
  cairo_stroke(cr);
}

// A pixel-exact solid triangle pointing right: the first column is
// `height` rows tall, each next column two rows shorter.
void draw_right_mark(cairo_t* cr, int left, int top, int height) {
  for (int column = left; height > 0; ++column, ++top, height -= 2) {
    fill_box(cr, {column, top, column, top + height - 1}, kMarkGrey);
  }
}

// A pixel-exact solid triangle pointing down, `width` columns at the top.
void draw_down_mark(cairo_t* cr, int left, int top, int width) {
  for (int row = top; width > 0; ++row, ++left, width -= 2) {
    fill_box(cr, {left, row, left + width - 1, row}, kMarkGrey);
  }
}

// Two arrows chasing each other round an ellipse: the refresh button.
void draw_refresh(cairo_t* cr) {
  const Box glyph{691, 125, 711, 138};
  SavedState saved(cr);
  clip_to(cr, glyph);
  const double pi = 3.14159265358979323846;
  const double cx = glyph.centre_x();
  const double cy = glyph.centre_y();
  const double rx = 8.8;
  const double ry = 6.4;
  set_colour(cr, kRefreshGrey);
  cairo_set_line_width(cr, 1.8);
  for (int half = 0; half < 2; ++half) {
    // Upper arc runs left to right, lower arc right to left.
    const double start = half == 0 ? pi * 1.05 : pi * 0.05;
    const double end = half == 0 ? pi * 1.80 : pi * 0.80;
    {
      // The path outlives the scaled state, so the stroke keeps an even width.
      SavedState ellipse(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx, ry);
      cairo_new_path(cr);
      cairo_arc(cr, 0, 0, 1, start, end);
    }
    cairo_stroke(cr);
    // Arrowhead at the end of the arc, along its direction of travel.
    const double tip_x = cx + rx * std::cos(end);
    const double tip_y = cy + ry * std::sin(end);
    const double dir_x = -rx * std::sin(end);
    const double dir_y = ry * std::cos(end);
    const double length = std::hypot(dir_x, dir_y);
    const double ux = dir_x / length;
    const double uy = dir_y / length;
    const double reach = 4.0;
    const double spread = 3.6;
    cairo_move_to(cr, tip_x + ux * reach, tip_y + uy * reach);
    cairo_line_to(cr, tip_x - uy * spread, tip_y + ux * spread);
    cairo_line_to(cr, tip_x + uy * spread, tip_y - ux * spread);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

// The address box: a grey frame (columns 148-719, rows 119-144) holding the
// path part and, behind a double divider, the refresh cell. Columns 265-667
// stay plain white; the location label writes there at run time.
void draw_address_box(cairo_t* cr) {
  fill_box(cr, {148, 119, 719, 144}, kFrameGrey);
  fill_box(cr, {149, 120, 681, 143}, kWhite);
  fill_box(cr, {682, 120, 682, 143}, kDividerGrey);
  fill_box(cr, {683, 120, 683, 143}, kDividerLight);
  shade_rows(cr, {684, 120, 718, 143}, {252, 252, 252}, {236, 236, 236});

  draw_folder(cr);
  draw_right_mark(cr, 184, 129, 5);
  draw_text_filling(cr, "当前位置", {.bold = false, .colour = kLabelText}, {198, 127, 241, 137});
  draw_right_mark(cr, 261, 128, 7);
  draw_down_mark(cr, 668, 130, 6);
  draw_refresh(cr);
}

}  // namespace

void draw_toolbar(cairo_t* cr) {
  draw_home(cr);
  draw_separators(cr);
  draw_arrow(cr, {64, 124, 82, 140}, true);
  draw_arrow(cr, {113, 124, 132, 140}, false);
  draw_address_box(cr);
}

}  // namespace artwork
