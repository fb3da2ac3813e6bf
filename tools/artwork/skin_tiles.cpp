// The eight section tiles in the title band. Each is a light-blue rounded
// frame (rows 25-106) with a coloured icon and a white caption in rows
// 92-101; the captions read the same as the hot-spots' hints.
#include "skin_parts.h"
#include "text.h"

#include <array>
#include <cmath>

namespace artwork {
namespace {

// Both columns are inclusive, so the width is right - left + 1: 74 for 29 to 102, but 75 for 144
// to 218.
struct Tile {
  int left;
  int right;
  Rgb colour;
  TileSymbol symbol;
  const char* caption;
};

constexpr std::array<Tile, 8> kTiles{{
    {29, 102, {236, 98, 150}, TileSymbol::mouse, "点此登陆"},
    {144, 218, {246, 190, 34}, TileSymbol::magnifier, "云盘资源"},
    {259, 332, {240, 98, 52}, TileSymbol::pencil, "上传分享"},
    {374, 447, {204, 62, 176}, TileSymbol::org_chart, "今日排行"},
    {488, 561, {44, 122, 222}, TileSymbol::person, "个人信息"},
    {603, 677, {28, 142, 214}, TileSymbol::gear, "修改密码"},
    {718, 791, {226, 52, 52}, TileSymbol::notepad, "我要注册"},
    {832, 905, {84, 84, 196}, TileSymbol::house, "点此退出"},
}};

constexpr int kTileTop = 25;
constexpr int kTileBottom = 106;
constexpr int kIconSize = 42;
constexpr int kIconTop = 35;
constexpr int kCaptionTop = 92;
constexpr int kCaptionBottom = 101;

constexpr Rgb kFrameBlue{150, 214, 242};

void draw_frame(cairo_t* cr, const Tile& tile) {
  const double width = tile.right - tile.left + 1;
  const double height = kTileBottom - kTileTop + 1;
  // The half-pixel inset centres the stroke inside the edge pixels: for the first tile the left
  // rim runs from x = 29 to 30 instead of straddling two columns.
  SavedState saved(cr);
  // A faint lighter face inside a 1-pixel light-blue rim.
  rounded_rect(cr, tile.left + 0.5, kTileTop + 0.5, width - 1, height - 1, 6);
  set_colour(cr, kWhite, 0.08);
  cairo_fill_preserve(cr);
  set_colour(cr, kFrameBlue);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void draw_icon(cairo_t* cr, const Tile& tile) {
  const int width = tile.right - tile.left + 1;
  // Integer division puts an odd spare column on the right: width 75 leaves 33, so 16 go to the
  // left and 17 to the right.
  const int left = tile.left + (width - kIconSize) / 2;
  SavedState saved(cr);
  cairo_translate(cr, left, kIconTop);

  rounded_rect(cr, 0, 0, kIconSize, kIconSize, 8);
  set_icon_face(cr, tile.colour);
  cairo_fill(cr);

  {
    SavedState symbol_state(cr);
    // The fill above consumed the path, so it is built again to clip the symbol to the rounded
    // corners.
    rounded_rect(cr, 0, 0, kIconSize, kIconSize, 8);
    cairo_clip(cr);
    draw_tile_symbol(cr, tile.symbol, tile.colour);
  }
}

void draw_caption(cairo_t* cr, const Tile& tile) {
  draw_text_centred(cr, tile.caption, {.bold = false, .colour = kWhite},
                    {tile.left, kCaptionTop, tile.right, kCaptionBottom});
}

}  // namespace

// Cairo ties the pattern to the coordinates in force when the source is set, so draw_icon
// translates first. Without that the gradient would end at canvas row 42, only 7 rows into the
// icon.
void set_icon_face(cairo_t* cr, Rgb colour) {
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, kIconSize);
  const Rgb top = mix(colour, kWhite, 0.25);
  cairo_pattern_add_color_stop_rgb(shade, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0);
  cairo_pattern_add_color_stop_rgb(shade, 1, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
  cairo_set_source(cr, shade);
  cairo_pattern_destroy(shade);  // the context holds its own reference
}

// The frame goes first because its translucent white face would otherwise tint the icon and
// caption.
void draw_tiles(cairo_t* cr) {
  for (const Tile& tile : kTiles) {
    draw_frame(cr, tile);
    draw_icon(cr, tile);
    draw_caption(cr, tile);
  }
}

}  // namespace artwork
