// The program's built-in resources (layouts, pictures, icon), compiled into
// the binary.
#pragma once

#include <string>

#include "platform/bytes.h"

namespace platform {

// The resource's bytes; throws when there is no such resource.
Bytes LoadResource(const std::string& name);

// Whether the program carries a resource of that name.
bool HasResource(const std::string& name);

}  // namespace platform
