// The system's or the engine's own (English) words, on a line after ours.
#pragma once

#include <string>

namespace browser {

// "\n（详细信息：…）", or nothing when there are none.
std::string DetailLine(const std::string& words);

}  // namespace browser
