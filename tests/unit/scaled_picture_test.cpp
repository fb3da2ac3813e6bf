// Pictures at the window's scale: the variant that fits the surface is
// drawn, only it is decoded, and it follows a change of scale.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "main_window_fixture.h"
#include "platform/resources.h"
#include "platform/scaled_picture.h"

using platform::JpegPicture;
using platform::ScaledPicture;

namespace {

// Plain ints rather than bytes, so that differences between channels can go negative.
struct Rgb {
  int r, g, b;
};

// Takes device pixels, not window units, and does no range check. Flushing first makes pending
// drawing visible in memory. Cairo stores a pixel as a 32-bit word in native byte order with red
// in bits 16 to 23, so reading the whole word works on either endianness, provided the format is
// RGB24 or ARGB32.
Rgb PixelAt(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::uint32_t word;
  std::memcpy(&word, data + y * stride + x * 4, 4);
  return {static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff),
          static_cast<int>(word & 0xff)};
}

::testing::AssertionResult Near(Rgb got, Rgb want, const char* where) {
  // The limit applies to each channel and is inclusive: 249 passes for 245, 250 does not.
  const int tolerance = 4;  // the JPEGs keep flat colours within a few units
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << where << ": (" << got.r << ", " << got.g << ", " << got.b << ") instead of (" << want.r
         << ", " << want.g << ", " << want.b << ")";
}

// The name is handed to the picture as well as to the loader, so that an error about a variant can
// say which one it was.
std::unique_ptr<JpegPicture> Variant(const std::string& name, int scale) {
  return std::make_unique<JpegPicture>(platform::LoadResource(name), name, scale);
}

}  // namespace

TEST(ScaledPicture, EveryPictureOfTheLayoutHasPixelsForScreensAtTwoHundredPercent) {
  for (const char* name : {"skin.jpg", "right.jpg", "zhuangbei.jpg"}) {
    auto picture = platform::LoadScaledPicture(name);
    EXPECT_EQ(picture->scales(), (std::vector<int>{1, 2})) << name;
    // Loading must leave the JPEG data undecoded, so a picture that is never drawn costs no pixel
    // memory.
    EXPECT_FALSE(picture->decoded()) << name << " decoded before it is drawn";
  }
}

TEST(ScaledPicture, DrawsTheVariantOfTheSurfacesScaleAndKeepsOnlyThatOne) {
  auto picture = platform::LoadScaledPicture("skin.jpg");
  // The size is in layout units and stays the same at every scale; the variant for scale 2 holds
  // 1856 x 1356 pixels for it.
  EXPECT_EQ(picture->width(), 928);
  EXPECT_EQ(picture->height(), 678);
  struct Case {
    int device_scale;
    int drawn_scale;
  };
  // Moving between screens: 1 → 2 → 3 (the finest there is) → 1.
  for (const Case& c : {Case{2, 2}, Case{3, 2}, Case{1, 1}, Case{2, 2}}) {
    // All cases use the same picture, so each one starts with the variant the previous case left
    // decoded. That is what makes the check for dropped pixels below meaningful.
    cairo_surface_t* surface = picture->Surface(c.device_scale);
    double sx = 0, sy = 0;
    cairo_surface_get_device_scale(surface, &sx, &sy);
    // The device scale lets cairo treat 1856 pixels as 928 units, so drawing code needs no factor
    // of its own.
    EXPECT_EQ(sx, c.drawn_scale) << "screen at scale " << c.device_scale;
    EXPECT_EQ(cairo_image_surface_get_width(surface), 928 * c.drawn_scale);
    EXPECT_TRUE(picture->decoded(c.drawn_scale));
    EXPECT_FALSE(picture->decoded(c.drawn_scale == 1 ? 2 : 1))
        << "the variant no longer drawn still holds its pixels";
  }
}

TEST(ScaledPicture, AVariantOfAnotherSizeIsRefusedWithItsName) {
  std::vector<std::unique_ptr<JpegPicture>> variants;
  variants.push_back(Variant("skin.jpg", 1));
  // Labelled as scale 2 but taken from a different picture, so its pixels are not twice the size
  // of the skin.
  variants.push_back(Variant("right@2x.jpg", 2));
  try {
    ScaledPicture picture(std::move(variants));
    // Reached only if the constructor accepted the mismatched pair; without it the test would pass
    // silently.
    ADD_FAILURE() << "no error";
  } catch (const platform::PictureError& e) {
    EXPECT_NE(std::string(e.what()).find("right@2x.jpg"), std::string::npos) << e.what();
  }
}

// The window's surface drawn as GTK draws it on a screen of `scale`.
class ScaledDrawingTest : public MainWindowTest {
 protected:
  // Renders at the given scale and returns a surface the fixture owns, valid until the next Draw
  // or TearDown. The buffer is enlarged by the scale and the device scale set to match, so the
  // widgets keep drawing in window units. The window must have been shown and laid out first.
  cairo_surface_t* Draw(int scale) {
    if (drawn_) cairo_surface_destroy(drawn_);
    drawn_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 929 * scale, 681 * scale);
    cairo_surface_set_device_scale(drawn_, scale, scale);
    cairo_t* cr = cairo_create(drawn_);
    gtk_widget_draw(form().surface(), cr);
    cairo_destroy(cr);
    return drawn_;
  }
  void TearDown() override {
    if (drawn_) cairo_surface_destroy(drawn_);
    // The base class tears down the window, so it must still be called from this override.
    MainWindowTest::TearDown();
  }
  cairo_surface_t* drawn_ = nullptr;
};

TEST_F(ScaledDrawingTest, AtScaleTwoTheSeparatorLinesAreTwoSharpDeviceRows) {
  form().Show();
  Pump();
  cairo_surface_t* surface = Draw(2);
  // Drawing alone picks the variant: nothing here asks for scale 2 except the surface's device
  // scale.
  EXPECT_TRUE(form().img_main->picture()->decoded(2));
  EXPECT_FALSE(form().img_main->picture()->decoded(1));

  const Rgb edge{36, 107, 137}, title{54, 178, 230}, toolbar_top{245, 245, 245},
      toolbar_bottom{236, 236, 236}, toolbar_line{181, 181, 181}, white{255, 255, 255},
      status_line{195, 205, 215}, status{244, 245, 247}, bottom_line{152, 154, 153};
  // The row is in window units; above and below are the colours of the device rows that touch the
  // line.
  struct Line {
    int row;
    Rgb colour, above, below;
  };
  // Device pixels again, so this is column 500 of the window.
  const int x = 2 * 500;  // a column where every line crosses plain bands
  for (const Line& line :
       {Line{0, edge, edge, title}, Line{114, edge, title, toolbar_top},
        Line{149, toolbar_line, toolbar_bottom, white}, Line{632, status_line, white, status},
        Line{677, bottom_line, status, bottom_line}}) {
    // Row 114 becomes device rows 228 and 229, with 227 and 230 as its neighbours. Enlarging the
    // coarse picture with smoothing would blend colours across these borders, so checking all four
    // proves the lines are sharp.
    const int top = 2 * line.row;
    const std::string at = "row " + std::to_string(line.row);
    EXPECT_TRUE(Near(PixelAt(surface, x, top), line.colour, (at + ", first device row").c_str()));
    EXPECT_TRUE(
        Near(PixelAt(surface, x, top + 1), line.colour, (at + ", second device row").c_str()));
    // Row 0 has nothing above it, and reading y = -1 would leave the pixel buffer. Its above
    // colour is never compared.
    if (line.row > 0) {
      EXPECT_TRUE(
          Near(PixelAt(surface, x, top - 1), line.above, (at + ", device row above").c_str()));
    }
    // Row 677 is the last of the picture's 678 rows, so device row 1356 is no longer part of it,
    // and the below colour given for it goes unused.
    if (line.row < 677) {
      EXPECT_TRUE(
          Near(PixelAt(surface, x, top + 2), line.below, (at + ", device row below").c_str()));
    }
  }

  // The window moves to a screen at 100 %: the fine pixels give way.
  Draw(1);
  // The same picture object is asked again after the redraw, so this covers the change of scale
  // through the real widget, not just through direct calls to Surface.
  EXPECT_TRUE(form().img_main->picture()->decoded(1));
  EXPECT_FALSE(form().img_main->picture()->decoded(2));
}
