// A picture of one logical size whose pixels come at one or more scales:
// the scale-1 JPEG and, where the program has it, one of twice the pixels
// for screens at 200 %. Drawing names the scale of the surface it paints on
// and gets the variant that fits; only that one is decoded (on its first
// draw, as a single picture is), and one that stops being used, as when the
// window moves to a screen of another scale, gives its pixels back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/jpeg_picture.h"

namespace platform {

class ScaledPicture {
 public:
  // `variants` in rising scale, the first of scale 1. Throws PictureError
  // when a variant is not exactly its scale times the size of the first.
  explicit ScaledPicture(std::vector<std::unique_ptr<JpegPicture>> variants);

  // The size in logical pixels.
  int width() const { return variants_.front()->width(); }
  int height() const { return variants_.front()->height(); }
  const std::string& name() const { return variants_.front()->name(); }
  // Whether any variant, or the one of `scale`, holds decoded pixels.
  bool decoded() const;
  bool decoded(int scale) const;
  // The scales there are pixels for, rising.
  std::vector<int> scales() const;

  // The pixels to draw on a surface of `device_scale` (a surface whose
  // device scale matches the variant's, so it draws at the logical size):
  // the coarsest variant at least as fine as the surface, or the finest
  // there is. Decodes it if needed and releases the variant used before.
  cairo_surface_t* Surface(int device_scale);

 private:
  JpegPicture& VariantFor(int device_scale);

  std::vector<std::unique_ptr<JpegPicture>> variants_;
  JpegPicture* in_use_ = nullptr;
};

// The built-in picture `name` ("skin.jpg") with the variants the program
// carries for it ("skin@2x.jpg"). Throws when the picture is missing or
// damaged.
std::shared_ptr<ScaledPicture> LoadScaledPicture(const std::string& name);

// The name of the variant of `name` at `scale`: "skin.jpg" → "skin@2x.jpg".
std::string ScaledResourceName(const std::string& name, int scale);

}  // namespace platform
