// Pixel-exact drawing on a cairo image surface.
//
// Every position in the artwork is given as inclusive pixel ranges (column
// 10 to 122, row 6 to 17), so the helpers here take Box values of that kind
// and do the half-open conversion in one place.
#pragma once

#include <cairo.h>

#include <memory>

namespace artwork {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

inline constexpr Rgb kWhite{255, 255, 255};

// Inclusive pixel ranges: columns left..right, rows top..bottom.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  double centre_x() const { return (left + right + 1) / 2.0; }
  double centre_y() const { return (top + bottom + 1) / 2.0; }
};

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using CairoContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// An image surface with its drawing context. Opaque canvases (RGB24) become
// JPEGs; canvases with alpha (ARGB32) become PNGs.
//
// Drawing is always in the picture's own pixels (928 x 678 for the skin);
// a canvas of scale 2 has twice the pixels each way and a device scale of 2,
// so the same drawing code gives the same picture at twice the detail.
class Canvas {
 public:
  enum class Alpha { none, with_alpha };

  Canvas(int width, int height, Alpha alpha, int scale = 1);

  cairo_t* cr() const { return cr_.get(); }
  cairo_surface_t* surface() const { return surface_.get(); }
  // The size the drawing code works in.
  int width() const { return width_; }
  int height() const { return height_; }
  int scale() const { return scale_; }
  // The size of the image the canvas becomes.
  int pixel_width() const { return width_ * scale_; }
  int pixel_height() const { return height_ * scale_; }

 private:
  CairoSurfacePtr surface_;
  CairoContextPtr cr_;
  int width_;
  int height_;
  int scale_;
};

// The device pixels per drawing pixel of the surface `cr` draws on.
int device_scale(cairo_t* cr);

// Saves the cairo state now and restores it at the end of the scope, so a
// clip or transformation never leaks into the next element.
class SavedState {
 public:
  explicit SavedState(cairo_t* cr) : cr_(cr) { cairo_save(cr_); }
  ~SavedState() { cairo_restore(cr_); }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  cairo_t* cr_;
};

void set_colour(cairo_t* cr, Rgb colour, double alpha = 1.0);

// Fills the box with one colour, every pixel fully covered.
void fill_box(cairo_t* cr, Box box, Rgb colour);

// Fills the box row by row, from `top` in the first row to `bottom` in the
// last, each row one rounded colour (no dithering, so a row reads back as
// exactly one value).
void shade_rows(cairo_t* cr, Box box, Rgb top, Rgb bottom);

// Restricts drawing to the box; used so an element's antialiased edges can
// never spill past the pixels it is given.
void clip_to(cairo_t* cr, Box box);

// Adds a rounded rectangle to the current path.
void rounded_rect(cairo_t* cr, double x, double y, double width, double height, double radius);

// Linear blend: t = 0 gives a, t = 1 gives b.
Rgb mix(Rgb a, Rgb b, double t);

}  // namespace artwork
