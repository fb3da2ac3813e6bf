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
  // `data` is shared, not copied. Throws PictureError when the header
  // cannot be read.
  JpegPicture(Bytes data, std::string name);
  ~JpegPicture();
  JpegPicture(const JpegPicture&) = delete;
  JpegPicture& operator=(const JpegPicture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  bool decoded() const { return surface_ != nullptr; }

  // The decoded pixels (cairo RGB24); decodes on the first call. Throws
  // PictureError when the data are damaged.
  cairo_surface_t* Surface();

 private:
  Bytes data_;
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  cairo_surface_t* surface_ = nullptr;
};

}  // namespace platform
