// The program's built-in resources (layouts, pictures, icon), compiled into
// the binary.
#pragma once

#include <string>

typedef struct _GBytes GBytes;

namespace platform {

// The resource's bytes (caller unrefs); throws when there is no such resource.
GBytes* LoadResource(const std::string& name);

}  // namespace platform
