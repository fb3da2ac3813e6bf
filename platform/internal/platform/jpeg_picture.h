// A picture stored as JPEG data. Creating it reads only the header (the
// size); the pixels are decoded the first time they are needed and kept.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/bytes.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JpegPicture {
 public:
  // `data` is shared, not copied. `scale` is the device pixels per logical
  // pixel the picture is drawn for: its surface carries that device scale,
  // so it draws at width() / scale logical pixels. Throws PictureError when
  // the header cannot be read.
  JpegPicture(Bytes data, std::string name, int scale = 1);
  ~JpegPicture();
  JpegPicture(const JpegPicture&) = delete;
  JpegPicture& operator=(const JpegPicture&) = delete;

  // The size in device pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  int scale() const { return scale_; }
  const std::string& name() const { return name_; }
  bool decoded() const { return surface_ != nullptr; }

  // The decoded pixels (cairo RGB24); decodes on the first call. Throws
  // PictureError when the data are damaged.
  cairo_surface_t* Surface();
  // Drops the decoded pixels; the next Surface() decodes again.
  void Release();

 private:
  Bytes data_;
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  int scale_ = 1;
  cairo_surface_t* surface_ = nullptr;
};

}  // namespace platform
