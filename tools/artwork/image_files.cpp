/*
 * Turns finished canvases into image files. For a JPEG, write_jpeg checks the surface format,
 * rgb_rows repacks cairo's 32-bit pixels into tight RGB triples, and compress_rgb has libjpeg
 * encode them into a heap buffer that is then written to disk. A libjpeg error jumps back into
 * compress_rgb, which returns false with the message, and write_jpeg throws. PNG encoding is left
 * to cairo, with a bad status also ending in an exception.
 */
#include "image_files.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace artwork {
namespace {

// libjpeg reports errors through a callback that must not return; jump
// back to the compress call and turn it into an exception there.
struct JpegErrorManager {
  // Must stay the first member: info->err points at it, and jump_out casts that pointer back to
  // the whole struct.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jump_out(j_common_ptr info) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

// Plain C-style body: nothing with a destructor lives across setjmp.
bool compress_rgb(const unsigned char* rgb, int width, int height, unsigned char** out,
                  unsigned long* out_size, char* message) {
  jpeg_compress_struct info;
  JpegErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = jump_out;
  // Yields 0 on the direct call and 1 when jump_out lands here, so the block runs only after an
  // error.
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    std::memcpy(message, errors.message, JMSG_LENGTH_MAX);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, out_size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  // jpeg_set_defaults picks subsampled chroma for this colour space, so the factors have to be
  // overridden after it.
  for (int i = 0; i < info.num_components; ++i) {
    info.comp_info[i].h_samp_factor = 1;
    info.comp_info[i].v_samp_factor = 1;
  }
  info.dct_method = JDCT_ISLOW;
  info.optimize_coding = TRUE;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg advances next_scanline itself; at width 928, scanline 10 starts at byte 10 * 928 * 3
    // = 27840.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(info.next_scanline) * width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

std::vector<unsigned char> rgb_rows(const Canvas& canvas) {
  cairo_surface_flush(canvas.surface());
  const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
  const int stride = cairo_image_surface_get_stride(canvas.surface());
  std::vector<unsigned char> rgb(static_cast<size_t>(canvas.pixel_width()) * canvas.pixel_height() *
                                 3);
  size_t at = 0;
  for (int y = 0; y < canvas.pixel_height(); ++y) {
    // The stride counts bytes and may include padding, so it is applied before the cast to 32-bit
    // pixels.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < canvas.pixel_width(); ++x) {
      const std::uint32_t pixel = row[x];  // cairo's RGB24: 0x00RRGGBB in native order
      // Each cast keeps the low byte: 0x0036B2E6 gives 54, 178, 230.
      rgb[at++] = static_cast<unsigned char>(pixel >> 16);
      rgb[at++] = static_cast<unsigned char>(pixel >> 8);
      rgb[at++] = static_cast<unsigned char>(pixel);
    }
  }
  return rgb;
}

// jpeg_mem_dest allocates with malloc, so delete would be the wrong release.
struct MallocDeleter {
  void operator()(unsigned char* bytes) const { std::free(bytes); }
};

}  // namespace

void write_jpeg(const Canvas& canvas, const std::filesystem::path& file) {
  if (cairo_image_surface_get_format(canvas.surface()) != CAIRO_FORMAT_RGB24) {
    throw std::logic_error("a JPEG needs an opaque canvas: " + file.string());
  }
  const std::vector<unsigned char> rgb = rgb_rows(canvas);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {};
  const bool ok =
      compress_rgb(rgb.data(), canvas.pixel_width(), canvas.pixel_height(), &bytes, &size, message);
  std::unique_ptr<unsigned char, MallocDeleter> owned(bytes);
  if (!ok) throw std::runtime_error("cannot encode " + file.string() + ": " + message);

  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(owned.get()), static_cast<std::streamsize>(size));
  // Closing flushes buffered bytes, so the test below also catches an error that shows up only
  // then, besides a failed open or write.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void write_png(const Canvas& canvas, const std::filesystem::path& file) {
  cairo_surface_flush(canvas.surface());
  const cairo_status_t status = cairo_surface_write_to_png(canvas.surface(), file.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + file.string() + ": " +
                             cairo_status_to_string(status));
  }
}

}  // namespace artwork
