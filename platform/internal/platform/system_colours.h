// The system colours the layouts refer to by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/graphic_control.h"

namespace platform {

inline constexpr Colour kButtonFace{240, 240, 240};
inline constexpr Colour kButtonHighlight{255, 255, 255};
inline constexpr Colour kButtonShadow{160, 160, 160};
inline constexpr Colour kWindowText{0, 0, 0};
inline constexpr Colour kInfoBackground{255, 255, 225};
inline constexpr Colour kTeal{0, 128, 128};
// The keyboard focus mark's two lines.
inline constexpr Colour kFocusMarkOuter{0, 0, 0};
inline constexpr Colour kFocusMarkInner{255, 255, 255};

// "clBtnFace", "clTeal", ... or nothing for an unknown name.
std::optional<Colour> ColourByName(std::string_view name);
// The colour as CSS writes it: "rgb(240,240,240)".
std::string CssColour(const Colour& colour);

}  // namespace platform
