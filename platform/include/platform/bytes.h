// An owned, read-only run of bytes: a built-in resource or data given by a
// test. Copies share the bytes; the last one releases them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Bytes {
 public:
  Bytes() = default;
  // Keeps a copy of `contents`.
  explicit Bytes(std::string contents);
  // Views `size` bytes at `data`, kept alive by `owner`.
  Bytes(std::shared_ptr<const void> owner, const void* data, std::size_t size)
      : owner_(std::move(owner)), data_(static_cast<const unsigned char*>(data)), size_(size) {}

  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }

 private:
  std::shared_ptr<const void> owner_;
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform
