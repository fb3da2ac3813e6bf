#include "platform/jpeg_picture.h"

#include <cairo.h>
#include <glib.h>
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return.
// Unwinding a C++ exception through the C library is not safe, so we jump
// back to the caller and throw from there.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->escape, 1);
}

void Silence(j_common_ptr, int) {}

// Owns a decompressor for the length of one read.
class Decompressor {
 public:
  explicit Decompressor(const Bytes& data) {
    info_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = ErrorExit;
    errors_.base.emit_message = Silence;
    errors_.message[0] = '\0';
    jpeg_create_decompress(&info_);
    jpeg_mem_src(&info_, data.data(), static_cast<unsigned long>(data.size()));
  }
  ~Decompressor() { jpeg_destroy_decompress(&info_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct& info() { return info_; }
  ErrorManager& errors() { return errors_; }

 private:
  jpeg_decompress_struct info_{};
  ErrorManager errors_{};
};

}  // namespace

JpegPicture::JpegPicture(Bytes data, std::string name, int scale)
    : data_(std::move(data)), name_(std::move(name)), scale_(scale) {
  Decompressor jpeg(data_);
  if (setjmp(jpeg.errors().escape)) {
    throw PictureError("picture " + name_ + ": " + jpeg.errors().message);
  }
  jpeg_read_header(&jpeg.info(), TRUE);
  width_ = static_cast<int>(jpeg.info().image_width);
  height_ = static_cast<int>(jpeg.info().image_height);
}

JpegPicture::~JpegPicture() { Release(); }

void JpegPicture::Release() {
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
}

cairo_surface_t* JpegPicture::Surface() {
  if (surface_) return surface_;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  Decompressor jpeg(data_);
  if (setjmp(jpeg.errors().escape)) {
    cairo_surface_destroy(surface);
    throw PictureError("picture " + name_ + ": " + jpeg.errors().message);
  }
  auto& info = jpeg.info();
  jpeg_read_header(&info, TRUE);
  // Cairo's RGB24 is one 32-bit word per pixel, 0xXXRRGGBB in native order:
  // BGRX bytes on little-endian machines, XRGB on big-endian ones.
  info.out_color_space = G_BYTE_ORDER == G_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_start_decompress(&info);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + static_cast<std::ptrdiff_t>(info.output_scanline) * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  cairo_surface_mark_dirty(surface);
  cairo_surface_set_device_scale(surface, scale_, scale_);
  surface_ = surface;
  return surface_;
}

}  // namespace platform
