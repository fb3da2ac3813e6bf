/*
 * Keeps one picture at several pixel scales and draws from the variant that suits the screen.
 * LoadScaledPicture gathers the variants in ascending scale, the constructor checks them, and
 * Surface picks one, decodes it and releases the one used before. The choice relies on the
 * constructor's checks: at least one variant, beginning with scale 1, in rising order.
 */
#include "platform/scaled_picture.h"

#include "platform/resources.h"

namespace platform {

namespace {

// The finest variant the program carries; a screen of a higher scale draws
// this one slightly enlarged.
constexpr int kFinestScale = 2;

}  // namespace

ScaledPicture::ScaledPicture(std::vector<std::unique_ptr<JpegPicture>> variants)
    : variants_(std::move(variants)) {
  if (variants_.empty() || variants_.front()->scale() != 1)
    throw PictureError("a picture needs its pixels at scale 1");
  const JpegPicture& base = *variants_.front();
  for (std::size_t i = 1; i < variants_.size(); ++i) {
    const JpegPicture& v = *variants_[i];
    // Strictly rising, which also refuses two variants of the same scale.
    if (v.scale() <= variants_[i - 1]->scale())
      throw PictureError("picture " + v.name() + ": variants out of order");
    // With a base of 300 x 200, the scale 2 variant must be exactly 600 x 400; 599 x 400 is
    // refused.
    if (v.width() != base.width() * v.scale() || v.height() != base.height() * v.scale())
      throw PictureError("picture " + v.name() + " is " + std::to_string(v.width()) + " x " +
                         std::to_string(v.height()) + ", not " + std::to_string(v.scale()) +
                         " times " + base.name() + " (" + std::to_string(base.width()) + " x " +
                         std::to_string(base.height()) + ")");
  }
}

bool ScaledPicture::decoded() const {
  for (const auto& v : variants_)
    if (v->decoded()) return true;
  return false;
}

bool ScaledPicture::decoded(int scale) const {
  for (const auto& v : variants_)
    if (v->scale() == scale) return v->decoded();
  return false;
}

std::vector<int> ScaledPicture::scales() const {
  std::vector<int> scales;
  for (const auto& v : variants_) scales.push_back(v->scale());
  return scales;
}

JpegPicture& ScaledPicture::VariantFor(int device_scale) {
  // Takes the first variant that is not coarser than the screen. With scales 1 and 2, a device
  // scale of 2 gets 2, and 3 falls through to the last, again 2.
  for (const auto& v : variants_)
    if (v->scale() >= device_scale) return *v;
  return *variants_.back();
}

cairo_surface_t* ScaledPicture::Surface(int device_scale) {
  JpegPicture& wanted = VariantFor(device_scale);
  // Decode first: should the new pixels be damaged, the old ones stay.
  cairo_surface_t* surface = wanted.Surface();
  // Null before the first draw. The comparison keeps a repeated draw at one scale from releasing
  // the pixels about to be returned.
  if (in_use_ && in_use_ != &wanted) in_use_->Release();
  in_use_ = &wanted;
  return surface;
}

std::string ScaledResourceName(const std::string& name, int scale) {
  if (scale == 1) return name;
  // Appended piece by piece: GCC 12 at -O3 warns (wrongly) about "@" + string.
  std::string mark = "@";
  mark += std::to_string(scale);
  mark += 'x';
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + mark;
  return name.substr(0, dot) + mark + name.substr(dot);
}

std::shared_ptr<ScaledPicture> LoadScaledPicture(const std::string& name) {
  std::vector<std::unique_ptr<JpegPicture>> variants;
  for (int scale = 1; scale <= kFinestScale; ++scale) {
    const std::string variant = ScaledResourceName(name, scale);
    // Only the scale-1 picture is required; the finer ones are optional.
    if (scale > 1 && !HasResource(variant)) continue;
    variants.push_back(std::make_unique<JpegPicture>(LoadResource(variant), variant, scale));
  }
  return std::make_shared<ScaledPicture>(std::move(variants));
}

}  // namespace platform
