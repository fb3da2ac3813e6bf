/*
 * Keeps a string's contents in shared, constant storage, with a pointer and size into it.
 */
#include "platform/bytes.h"

namespace platform {

Bytes::Bytes(std::string contents) {
  auto copy = std::make_shared<const std::string>(std::move(contents));
  data_ = reinterpret_cast<const unsigned char*>(copy->data());
  size_ = copy->size();
  owner_ = std::move(copy);
}

}  // namespace platform
