// The pieces of the skin picture, drawn onto its canvas by draw_skin().
#pragma once

#include "canvas.h"

namespace artwork {

// Home, back and forward glyphs, their separators and the address box.
void draw_toolbar(cairo_t* cr);

// The eight section tiles of the title band.
void draw_tiles(cairo_t* cr);

// The kinds of symbol a tile icon carries.
enum class TileSymbol { mouse, magnifier, pencil, org_chart, person, gear, notepad, house };

// Sets the source to an icon's face: `colour`, lighter towards the top, in
// icon coordinates (origin at the icon's top-left corner, 42 pixels high).
void set_icon_face(cairo_t* cr, Rgb colour);

// Draws a symbol in white on a 42 x 42 icon whose top-left corner is the
// current origin; details are cut out in the icon's own face.
void draw_tile_symbol(cairo_t* cr, TileSymbol symbol, Rgb colour);

}  // namespace artwork
