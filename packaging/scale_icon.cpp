// velmaro-scale-icon SOURCE.png SIZE OUTPUT.png
//
// Makes one of the icon theme's smaller sizes from the program's 256-pixel
// icon while the project builds, so that installing needs no image tools.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "support/gobject_ref.h"

namespace {

int Fail(const char* what, const char* file, const char* reason) {
  std::fprintf(stderr, "velmaro-scale-icon: %s %s: %s\n", what, file, reason);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: velmaro-scale-icon SOURCE.png SIZE OUTPUT.png\n");
    return 2;
  }
  const char* source_path = argv[1];
  const char* output_path = argv[3];
  int size = 0;
  const char* size_end = argv[2] + std::strlen(argv[2]);
  if (std::from_chars(argv[2], size_end, size).ptr != size_end || size < 1 || size > 1024) {
    std::fprintf(
        stderr,
        "velmaro-scale-icon: the size must be a number of pixels from 1 to 1024, not '%s'\n",
        argv[2]);
    return 2;
  }

  support::GErrorPtr error;
  auto source = support::GRef<GdkPixbuf>::Adopt(gdk_pixbuf_new_from_file(source_path, error.out()));
  if (!source) return Fail("cannot read", source_path, error.message());
  const int width = gdk_pixbuf_get_width(source.get());
  const int height = gdk_pixbuf_get_height(source.get());
  if (width != height) {
    std::fprintf(stderr, "velmaro-scale-icon: %s is %d x %d; an icon must be square\n", source_path,
                 width, height);
    return 1;
  }
  if (size > width) {
    std::fprintf(stderr, "velmaro-scale-icon: %s is %d pixels wide; it cannot be enlarged to %d\n",
                 source_path, width, size);
    return 1;
  }

  // HYPER is the slowest and sharpest filter; it keeps the spines' edges
  // readable at 16 and 24 pixels.
  auto scaled = support::GRef<GdkPixbuf>::Adopt(
      gdk_pixbuf_scale_simple(source.get(), size, size, GDK_INTERP_HYPER));
  if (!scaled) return Fail("cannot scale", source_path, "out of memory");
  if (!gdk_pixbuf_save(scaled.get(), output_path, "png", error.out(), nullptr))
    return Fail("cannot write", output_path, error.message());
  return 0;
}
