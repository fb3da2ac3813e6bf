// The program icon, 256 x 256: five book spines standing side by side.
// Every outline sits on whole pixels, so each pixel is either fully opaque
// (a book) or fully transparent: the icon needs only a 1-bit mask.
#include "pictures.h"

#include <array>

namespace artwork {
namespace {

struct Spine {
  Rgb colour;
  int height;
};

constexpr std::array<Spine, 5> kSpines{{
    {{200, 40, 44}, 212},   // red
    {{46, 150, 70}, 230},   // green
    {{242, 142, 32}, 200},  // orange
    {{126, 78, 42}, 236},   // brown
    {{40, 92, 192}, 218},   // blue
}};

constexpr int kSpineWidth = 40;
constexpr int kGap = 5;
constexpr int kBottom = 243;  // last row of every book
constexpr int kFirstLeft = (256 - (5 * kSpineWidth + 4 * kGap)) / 2;

constexpr Rgb kGold{236, 196, 92};
constexpr Rgb kLabel{246, 238, 212};
constexpr Rgb kInk{70, 60, 50};

void draw_spine(cairo_t* cr, int left, const Spine& spine) {
  const int right = left + kSpineWidth - 1;
  const int top = kBottom - spine.height + 1;
  fill_box(cr, {left, top, right, kBottom}, spine.colour);
  // Rounded-back look: a light stripe near the left, a dark one at the right.
  fill_box(cr, {left + 3, top, left + 6, kBottom}, mix(spine.colour, kWhite, 0.28));
  fill_box(cr, {right - 4, top, right, kBottom}, mix(spine.colour, {0, 0, 0}, 0.3));
  fill_box(cr, {left, top, right, top + 1}, mix(spine.colour, {0, 0, 0}, 0.2));
  // Gilt bands near head and foot.
  for (int band : {top + 14, top + 20, kBottom - 24, kBottom - 18}) {
    fill_box(cr, {left, band, right, band + 2}, kGold);
  }
  // Title label with two lines of lettering.
  const int label_top = top + 40;
  fill_box(cr, {left + 8, label_top, right - 8, label_top + 46}, kLabel);
  fill_box(cr, {left + 12, label_top + 8, right - 12, label_top + 11}, kInk);
  fill_box(cr, {left + 14, label_top + 18, right - 14, label_top + 20}, kInk);
  fill_box(cr, {left + 12, label_top + 28, right - 12, label_top + 30}, kInk);
}

}  // namespace

Canvas draw_app_icon(int scale) {
  Canvas canvas(256, 256, Canvas::Alpha::with_alpha, scale);  // starts fully transparent
  int left = kFirstLeft;
  for (const Spine& spine : kSpines) {
    draw_spine(canvas.cr(), left, spine);
    left += kSpineWidth + kGap;
  }
  return canvas;
}

}  // namespace artwork
