/*
 * Creates cairo image surfaces that can hold a picture at several times its nominal detail, and
 * supplies the basic drawing steps for them. The constructor makes the surface, gives it its
 * device scale and only then opens the context, which the free functions draw through. Flat and
 * shaded boxes both end in fill_box, while clip_to and rounded_rect only change the clip or the
 * path and leave the painting to the caller.
 */
#include "canvas.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace artwork {

namespace {

CairoSurfacePtr create_surface(int width, int height, Canvas::Alpha alpha, int scale) {
  if (scale < 1) throw std::logic_error("a canvas needs a scale of at least 1");
  CairoSurfacePtr surface(cairo_image_surface_create(
      alpha == Canvas::Alpha::with_alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width * scale,
      height * scale));
  // Cairo reports a failure through the status of the object it returns, not through a null
  // pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot create a drawing surface: ") +
                             cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  // Set before any context is made: the context takes its device transform from it.
  cairo_surface_set_device_scale(surface.get(), scale, scale);
  return surface;
}

}  // namespace

// The context is created from surface_, which therefore has to stay declared before cr_ in the
// class. If the check below throws, both smart pointers release what they hold.
Canvas::Canvas(int width, int height, Alpha alpha, int scale)
    : surface_(create_surface(width, height, alpha, scale)),
      cr_(cairo_create(surface_.get())),
      width_(width),
      height_(height),
      scale_(scale) {
  if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot create a drawing context: ") +
                             cairo_status_to_string(cairo_status(cr_.get())));
  }
  // A fresh ARGB32 surface is fully transparent; an RGB24 one starts black.
}

// Reads only the horizontal scale, which is enough because create_surface sets the same value both
// ways.
int device_scale(cairo_t* cr) {
  double x_scale = 1.0;
  double y_scale = 1.0;
  cairo_surface_get_device_scale(cairo_get_target(cr), &x_scale, &y_scale);
  return static_cast<int>(std::lround(x_scale));
}

void set_colour(cairo_t* cr, Rgb colour, double alpha) {
  cairo_set_source_rgba(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, alpha);
}

void fill_box(cairo_t* cr, Box box, Rgb colour) {
  set_colour(cr, colour);
  // An inclusive range from 10 to 122 is 113 wide, so the rectangle runs from edge 10 to edge 123
  // and covers whole pixels without antialiasing.
  cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
  cairo_fill(cr);
}

// Rounds each channel to the nearest integer: from 200 to 255 at t = 0.28 gives 215.4, stored as
// 215. Values of t outside 0 to 1 are not clamped.
Rgb mix(Rgb a, Rgb b, double t) {
  auto channel = [t](int from, int to) {
    return static_cast<int>(std::lround(from + (to - from) * t));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

void shade_rows(cairo_t* cr, Box box, Rgb top, Rgb bottom) {
  const int rows = box.height();
  for (int i = 0; i < rows; ++i) {
    // Dividing by rows - 1 makes the last row reach exactly the bottom colour: five rows get 0,
    // 0.25, 0.5, 0.75 and 1. A single row would divide by zero, so it takes the top colour.
    const double t = rows == 1 ? 0.0 : static_cast<double>(i) / (rows - 1);
    fill_box(cr, {box.left, box.top + i, box.right, box.top + i}, mix(top, bottom, t));
  }
}

void clip_to(cairo_t* cr, Box box) {
  cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
  // Cairo intersects this with the clip already in force, so a clip can only shrink. Wrap the call
  // in a SavedState to get the wider area back.
  cairo_clip(cr);
}

void rounded_rect(cairo_t* cr, double x, double y, double width, double height, double radius) {
  const double pi = 3.14159265358979323846;
  // Without a new sub-path, cairo would draw a line from the current point to the start of the
  // first arc. The straight sides need no calls, because each arc is joined to the end of the one
  // before.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - radius, y + radius, radius, -pi / 2, 0);
  cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, pi / 2);
  cairo_arc(cr, x + radius, y + height - radius, radius, pi / 2, pi);
  cairo_arc(cr, x + radius, y + radius, radius, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

}  // namespace artwork
