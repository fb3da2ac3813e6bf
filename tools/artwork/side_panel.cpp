// The side panel picture, 208 x 479: a header with a gift-box icon, the
// title and a ribbon-shaped close mark, a separator, then a near-white body.
// The panel shows it two rows up and cuts off its right-most four columns.
#include "pictures.h"
#include "text.h"

namespace artwork {
namespace {

constexpr int kWidth = 208;
constexpr int kHeight = 479;
constexpr int kLastColumn = kWidth - 1;

constexpr Rgb kHeaderTop{248, 249, 251};
constexpr Rgb kHeaderBottom{237, 238, 242};
constexpr Rgb kSeparatorUpper{214, 226, 234};
constexpr Rgb kSeparatorLower{104, 193, 225};
constexpr Rgb kBody{253, 253, 253};
constexpr Rgb kLeftEdge{218, 218, 218};
constexpr Rgb kTitle{233, 101, 62};
constexpr Rgb kBoxRed{222, 62, 52};
constexpr Rgb kLidRed{196, 44, 38};
constexpr Rgb kRibbonGold{250, 196, 58};
constexpr Rgb kRibbonEdge{214, 150, 30};
constexpr Rgb kTabBlue{168, 214, 240};
constexpr Rgb kTabEdge{120, 182, 222};
constexpr Rgb kTabCross{46, 108, 160};

void draw_gift_box(cairo_t* cr) {
  const Box icon{17, 1, 55, 36};
  SavedState saved(cr);
  clip_to(cr, icon);
  // Bow: two loops and a knot, sitting on the lid.
  for (double side : {-1.0, 1.0}) {
    {
      SavedState loop(cr);
      cairo_translate(cr, 36 + side * 7, 7);
      cairo_scale(cr, 8, 5.6);
      cairo_new_path(cr);
      cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
    }
    set_colour(cr, kRibbonGold);
    cairo_fill_preserve(cr);
    set_colour(cr, kRibbonEdge);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
  fill_box(cr, {33, 9, 39, 13}, kRibbonEdge);
  // Box body, lid, and the ribbon running down both.
  fill_box(cr, {19, 18, 53, 36}, kBoxRed);
  fill_box(cr, {17, 12, 55, 18}, kLidRed);
  fill_box(cr, {17, 18, 55, 18}, mix(kLidRed, {0, 0, 0}, 0.25));
  fill_box(cr, {33, 12, 39, 36}, kRibbonGold);
  fill_box(cr, {33, 18, 39, 18}, kRibbonEdge);
}

// A pale blue bookmark hanging from the top edge, with a cross.
void draw_close_mark(cairo_t* cr) {
  const Box tab{179, 0, 201, 28};
  SavedState saved(cr);
  clip_to(cr, tab);
  const double left = tab.left;
  const double right = tab.right + 1;
  const double bottom = tab.bottom + 1;
  const double mid = tab.centre_x();
  cairo_move_to(cr, left, 0);
  cairo_line_to(cr, right, 0);
  cairo_line_to(cr, right, bottom);
  cairo_line_to(cr, mid, bottom - 7);
  cairo_line_to(cr, left, bottom);
  cairo_close_path(cr);
  set_colour(cr, kTabBlue);
  cairo_fill_preserve(cr);
  set_colour(cr, kTabEdge);
  cairo_set_line_width(cr, 2);  // half of it falls outside the clip: a 1-pixel rim
  cairo_stroke(cr);

  set_colour(cr, kTabCross);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double cy = 10.5;
  const double arm = 4.5;
  cairo_move_to(cr, mid - arm, cy - arm);
  cairo_line_to(cr, mid + arm, cy + arm);
  cairo_move_to(cr, mid + arm, cy - arm);
  cairo_line_to(cr, mid - arm, cy + arm);
  cairo_stroke(cr);
}

}  // namespace

Canvas draw_side_panel(int scale) {
  Canvas canvas(kWidth, kHeight, Canvas::Alpha::none, scale);
  cairo_t* cr = canvas.cr();
  shade_rows(cr, {0, 0, kLastColumn, 49}, kHeaderTop, kHeaderBottom);
  fill_box(cr, {0, 50, kLastColumn, 50}, kSeparatorUpper);
  fill_box(cr, {0, 51, kLastColumn, 51}, kSeparatorLower);
  fill_box(cr, {0, 52, kLastColumn, kHeight - 1}, kBody);

  draw_gift_box(cr);
  draw_text_filling(cr, "教学装备展示", {.bold = true, .colour = kTitle}, {65, 20, 175, 32});
  draw_close_mark(cr);

  fill_box(cr, {0, 0, 1, kHeight - 1}, kLeftEdge);  // over everything, the full height
  return canvas;
}

}  // namespace artwork
