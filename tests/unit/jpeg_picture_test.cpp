/*
 * Checks that a JPEG picture knows its size before it is decoded, decodes on the first request for
 * its surface and then keeps that surface. The window test follows the same rule through real
 * drawing: a hidden control's picture stays undecoded until the control is shown.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>

#include "main_window_fixture.h"
#include "platform/resources.h"
#include "platform/scaled_picture.h"

using platform::JpegPicture;

namespace {

struct Rgb {
  int r, g, b;
};

// Reads four bytes per pixel as one native-endian word with red in bits 16 to 23, so 0x36B2E6 in
// the low bits gives 54, 178, 230. The coordinates are not checked against the surface size.
Rgb PixelAt(cairo_surface_t* surface, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  uint32_t word;
  std::memcpy(&word, data + y * stride + x * 4, 4);
  return {static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff),
          static_cast<int>(word & 0xff)};
}

}  // namespace

TEST(JpegPicture, ReadsTheSizeFirstAndDecodesOnDemand) {
  JpegPicture picture(platform::LoadResource("skin.jpg"), "skin.jpg");
  EXPECT_EQ(picture.width(), 928);
  EXPECT_EQ(picture.height(), 678);
  EXPECT_FALSE(picture.decoded());

  cairo_surface_t* surface = picture.Surface();
  EXPECT_TRUE(picture.decoded());
  EXPECT_EQ(picture.Surface(), surface);  // kept, not decoded again
  // The title band's blue, in the right channel order.
  Rgb band = PixelAt(surface, 400, 5);
  // JPEG is lossy and decoders round differently, so each channel may be off by 6. Swapped red and
  // blue would still fail, 54 and 230 being far apart.
  EXPECT_NEAR(band.r, 54, 6);
  EXPECT_NEAR(band.g, 178, 6);
  EXPECT_NEAR(band.b, 230, 6);
}

TEST(JpegPicture, DataThatIsNoJpegIsRefusedWithItsName) {
  try {
    // The constructor itself must throw, without waiting for Surface() to be called.
    JpegPicture picture(platform::Bytes("not a picture"), "broken.jpg");
    ADD_FAILURE() << "no error";
  } catch (const platform::PictureError& e) {
    EXPECT_NE(std::string(e.what()).find("broken.jpg"), std::string::npos);
  }
}

TEST_F(MainWindowTest, PicturesAreDecodedWhenFirstDrawnAndTheHiddenOneIsNot) {
  EXPECT_FALSE(form().img_main->picture()->decoded());
  EXPECT_FALSE(form().right->picture()->decoded());
  EXPECT_FALSE(form().btn_show_zhuangbei->picture()->decoded());

  form().Show();
  // Drawing needs turns of the main loop, so this tries up to 50 times with 10 ms between them and
  // stops as soon as the picture is decoded.
  for (int i = 0; i < 50 && !form().right->picture()->decoded(); ++i) {
    Pump();
    g_usleep(10000);
  }
  EXPECT_TRUE(form().img_main->picture()->decoded());
  EXPECT_TRUE(form().right->picture()->decoded());
  EXPECT_FALSE(form().btn_show_zhuangbei->picture()->decoded());

  form().btn_show_zhuangbei->SetVisible(true);
  for (int i = 0; i < 50 && !form().btn_show_zhuangbei->picture()->decoded(); ++i) {
    Pump();
    g_usleep(10000);
  }
  EXPECT_TRUE(form().btn_show_zhuangbei->picture()->decoded());
}
