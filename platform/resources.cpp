/*
 * Finds data built into the program through GLib's resource registry, by a name under one fixed
 * path prefix.
 */
#include "platform/resources.h"

#include <gio/gio.h>

#include <stdexcept>

#include "support/gobject_ref.h"

namespace platform {

namespace {

std::string PathOf(const std::string& name) { return "/velmaro/" + name; }

}  // namespace

Bytes LoadResource(const std::string& name) {
  support::GErrorPtr error;
  const std::string path = PathOf(name);
  GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, error.out());
  if (!bytes)
    throw std::runtime_error("built-in resource " + name + " is missing: " + error.message());
  auto owned = std::make_shared<const support::BytesRef>(bytes);
  gsize size = 0;
  // The data lies inside the GBytes, so its owner is handed on together with the pointer.
  const void* data = g_bytes_get_data(owned->get(), &size);
  return Bytes(owned, data, size);
}

bool HasResource(const std::string& name) {
  // With null for size, flags and error, this just asks whether the name exists.
  return g_resources_get_info(PathOf(name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                              nullptr);
}

}  // namespace platform
