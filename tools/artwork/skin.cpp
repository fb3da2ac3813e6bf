// The skin picture: horizontal bands, the title, the two window glyphs and
// the status band. Toolbar and tiles are in skin_toolbar.cpp and
// skin_tiles.cpp.
#include "pictures.h"
#include "skin_parts.h"
#include "text.h"

namespace artwork {
namespace {

constexpr int kWidth = 928;
constexpr int kHeight = 678;
constexpr int kLastColumn = kWidth - 1;

constexpr Rgb kEdgeLine{36, 107, 137};
constexpr Rgb kTitleBand{54, 178, 230};
constexpr Rgb kToolbarTop{245, 245, 245};
constexpr Rgb kToolbarBottom{236, 236, 236};
constexpr Rgb kToolbarLine{181, 181, 181};
constexpr Rgb kStatusLine{195, 205, 215};
constexpr Rgb kStatusBand{244, 245, 247};
constexpr Rgb kBottomLine{152, 154, 153};
constexpr Rgb kLogoOrange{245, 130, 32};
constexpr Rgb kStatusTitle{0, 71, 86};

// Rows are inclusive; each band spans the full width.
void draw_bands(cairo_t* cr) {
  auto band = [cr](int top, int bottom, Rgb colour) {
    fill_box(cr, {0, top, kLastColumn, bottom}, colour);
  };
  band(0, 0, kEdgeLine);
  band(1, 113, kTitleBand);
  band(114, 114, kEdgeLine);
  shade_rows(cr, {0, 115, kLastColumn, 148}, kToolbarTop, kToolbarBottom);
  band(149, 149, kToolbarLine);
  band(150, 631, kWhite);  // content area: the panes lie over it
  band(632, 632, kStatusLine);
  band(633, 676, kStatusBand);
  band(677, 677, kBottomLine);
}

void draw_title(cairo_t* cr) {
  draw_text_filling(cr, "<b>Velmaro资源</b> V3.5", {.bold = false, .colour = kWhite},
                    {10, 6, 122, 17});
}

// Minimise bar and close cross; the hot-spots over them are a little larger.
void draw_window_glyphs(cairo_t* cr) {
  {
    SavedState saved(cr);
    clip_to(cr, {883, 10, 895, 14});
    set_colour(cr, kWhite);
    rounded_rect(cr, 883, 10.5, 13, 4, 1.5);  // full rows 11-13, soft rows 10 and 14
    cairo_fill(cr);
  }
  {
    const Box cross{907, 7, 917, 16};
    SavedState saved(cr);
    clip_to(cr, cross);
    set_colour(cr, kWhite);
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, cross.left, cross.top);
    cairo_line_to(cr, cross.right + 1, cross.bottom + 1);
    cairo_move_to(cr, cross.right + 1, cross.top);
    cairo_line_to(cr, cross.left, cross.bottom + 1);
    cairo_stroke(cr);
  }
}

// Only the right end carries anything: the status line label writes into the
// empty left part at run time.
void draw_status_band(cairo_t* cr) {
  fill_box(cr, {784, 645, 804, 663}, kLogoOrange);  // the logo mark
  draw_text_filling(cr, "Velmaro资源平台", {.bold = true, .colour = kStatusTitle},
                    {809, 648, 920, 661});
}

}  // namespace

Canvas draw_skin(int scale) {
  Canvas canvas(kWidth, kHeight, Canvas::Alpha::none, scale);
  cairo_t* cr = canvas.cr();
  draw_bands(cr);
  draw_title(cr);
  draw_window_glyphs(cr);
  draw_tiles(cr);
  draw_toolbar(cr);
  draw_status_band(cr);
  return canvas;
}

}  // namespace artwork
