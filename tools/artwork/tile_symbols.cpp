// White symbols on the tile icons, in the icon's own 42 x 42 coordinates.
#include "skin_parts.h"

#include <cmath>

namespace artwork {
namespace {

constexpr double kPi = 3.14159265358979323846;

Rgb darker(Rgb colour, double amount) { return mix(colour, {0, 0, 0}, amount); }

void white_lines(cairo_t* cr, double width) {
  set_colour(cr, kWhite);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

void mouse(cairo_t* cr) {
  white_lines(cr, 2.4);
  // Cord leaving the top of the body.
  cairo_move_to(cr, 21, 12);
  cairo_curve_to(cr, 21, 6, 27, 9, 30, 5);
  cairo_stroke(cr);
  // Body with the two buttons split off.
  rounded_rect(cr, 13.5, 12, 15, 23, 7.5);
  cairo_stroke(cr);
  cairo_move_to(cr, 13.5, 20.5);
  cairo_line_to(cr, 28.5, 20.5);
  cairo_move_to(cr, 21, 12);
  cairo_line_to(cr, 21, 20.5);
  cairo_stroke(cr);
}

void magnifier(cairo_t* cr) {
  white_lines(cr, 3);
  cairo_arc(cr, 18, 18, 8.5, 0, 2 * kPi);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 5);
  cairo_move_to(cr, 25, 25);
  cairo_line_to(cr, 32, 32);
  cairo_stroke(cr);
}

// Pencil and gear draw in moved coordinates; the face is always set while
// the origin is still the icon's corner, since cairo fixes a gradient to the
// coordinates in force when it becomes the source.
void pencil(cairo_t* cr, Rgb colour) {
  auto along_pencil = [cr] {
    cairo_translate(cr, 21, 21);
    cairo_rotate(cr, -kPi / 4);
  };
  {
    SavedState saved(cr);
    along_pencil();
    set_colour(cr, kWhite);
    // Eraser end, shaft, sharpened cone.
    rounded_rect(cr, -15, -4.5, 5, 9, 1.5);
    cairo_fill(cr);
    cairo_rectangle(cr, -9, -4.5, 17, 9);
    cairo_fill(cr);
    cairo_move_to(cr, 8, -4.5);
    cairo_line_to(cr, 15, 0);
    cairo_line_to(cr, 8, 4.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Graphite point.
    set_colour(cr, darker(colour, 0.35));
    cairo_move_to(cr, 12.5, -1.6);
    cairo_line_to(cr, 15, 0);
    cairo_line_to(cr, 12.5, 1.6);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  // The groove along the shaft, cut out in the icon's face.
  set_icon_face(cr, colour);
  along_pencil();
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, -9, 0);
  cairo_line_to(cr, 8, 0);
  cairo_stroke(cr);
}

void org_chart(cairo_t* cr) {
  set_colour(cr, kWhite);
  rounded_rect(cr, 15, 7, 12, 8, 1.5);
  cairo_fill(cr);
  for (double centre : {11.0, 21.0, 31.0}) {
    rounded_rect(cr, centre - 4, 27, 8, 8, 1.5);
    cairo_fill(cr);
  }
  white_lines(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, 21, 15);
  cairo_line_to(cr, 21, 27);
  cairo_move_to(cr, 11, 27);
  cairo_line_to(cr, 11, 21);
  cairo_line_to(cr, 31, 21);
  cairo_line_to(cr, 31, 27);
  cairo_stroke(cr);
}

void person(cairo_t* cr) {
  set_colour(cr, kWhite);
  cairo_arc(cr, 21, 15, 6.5, 0, 2 * kPi);
  cairo_fill(cr);
  // Shoulders: the upper half of a wide rounded shape.
  cairo_move_to(cr, 8, 35);
  cairo_curve_to(cr, 8, 25, 13, 23, 21, 23);
  cairo_curve_to(cr, 29, 23, 34, 25, 34, 35);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void gear(cairo_t* cr, Rgb colour) {
  {
    SavedState saved(cr);
    set_colour(cr, kWhite);
    cairo_translate(cr, 21, 21);
    for (int tooth = 0; tooth < 8; ++tooth) {
      SavedState tooth_state(cr);
      cairo_rotate(cr, tooth * kPi / 4);
      cairo_rectangle(cr, -2.8, -14, 5.6, 8);
      cairo_fill(cr);
    }
    cairo_arc(cr, 0, 0, 10, 0, 2 * kPi);
    cairo_fill(cr);
  }
  set_icon_face(cr, colour);
  cairo_arc(cr, 21, 21, 4.2, 0, 2 * kPi);
  cairo_fill(cr);
}

void notepad(cairo_t* cr, Rgb colour) {
  set_colour(cr, kWhite);
  rounded_rect(cr, 11, 9, 20, 26, 2);
  cairo_fill(cr);
  // Ruled lines and the spiral rings across the top edge.
  set_icon_face(cr, colour);
  for (double y : {18.0, 23.0, 28.0}) {
    cairo_rectangle(cr, 14, y, 14, 1.6);
    cairo_fill(cr);
  }
  set_colour(cr, darker(colour, 0.35));
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (double x : {16.0, 21.0, 26.0}) {
    cairo_move_to(cr, x, 6.5);
    cairo_line_to(cr, x, 12.5);
  }
  cairo_stroke(cr);
}

void house(cairo_t* cr, Rgb colour) {
  set_colour(cr, kWhite);
  cairo_rectangle(cr, 27, 9, 4, 8);  // chimney
  cairo_fill(cr);
  cairo_move_to(cr, 21, 6.5);
  cairo_line_to(cr, 36, 20.5);
  cairo_line_to(cr, 6, 20.5);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_rectangle(cr, 10.5, 19.5, 21, 15);
  cairo_fill(cr);
  set_icon_face(cr, colour);
  rounded_rect(cr, 18, 25, 6, 9.5, 1);
  cairo_fill(cr);
}

}  // namespace

void draw_tile_symbol(cairo_t* cr, TileSymbol symbol, Rgb colour) {
  SavedState saved(cr);
  switch (symbol) {
    case TileSymbol::mouse: mouse(cr); break;
    case TileSymbol::magnifier: magnifier(cr); break;
    case TileSymbol::pencil: pencil(cr, colour); break;
    case TileSymbol::org_chart: org_chart(cr); break;
    case TileSymbol::person: person(cr); break;
    case TileSymbol::gear: gear(cr, colour); break;
    case TileSymbol::notepad: notepad(cr, colour); break;
    case TileSymbol::house: house(cr, colour); break;
  }
}

}  // namespace artwork
