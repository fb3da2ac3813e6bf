// Text drawn with pango into exact pixel ranges.
//
// The skin's texts have fixed places (the title fills columns 10-122, rows
// 6-17, and so on). Rather than guessing point sizes, the font size is solved
// from the height the ink must have, so the result holds for whatever CJK
// font fontconfig resolves the family to.
#pragma once

#include "canvas.h"

#include <string>

namespace artwork {

// The one family every text uses, looked up by name through fontconfig.
inline constexpr char kFontFamily[] = "Noto Sans CJK SC";

struct TextStyle {
  bool bold = false;
  Rgb colour;
};

// Fails with a clear message when fontconfig has no face for kFontFamily
// (it would otherwise silently substitute some other font).
void require_font();

// Draws pango markup so that its ink covers exactly `box`: the font size sets
// the height; letter spacing widens a text that is too narrow, a slight
// horizontal squeeze narrows one that is too wide.
void draw_text_filling(cairo_t* cr, const std::string& markup, const TextStyle& style, Box box);

// Draws pango markup with its ink exactly on the box's rows, natural width,
// centred on the box's columns.
void draw_text_centred(cairo_t* cr, const std::string& markup, const TextStyle& style, Box box);

}  // namespace artwork
