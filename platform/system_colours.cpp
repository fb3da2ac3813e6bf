/*
 * Maps a few colour names to Colour values and writes a Colour as CSS text.
 */
#include "platform/system_colours.h"

namespace platform {

// Matching is exact, case included: "clwhite" gives nullopt.
std::optional<Colour> ColourByName(std::string_view name) {
  if (name == "clBtnFace") return kButtonFace;
  if (name == "clWindowText") return kWindowText;
  if (name == "clInfoBk") return kInfoBackground;
  if (name == "clTeal") return kTeal;
  if (name == "clWhite") return Colour{255, 255, 255};
  if (name == "clBlack") return Colour{0, 0, 0};
  return std::nullopt;
}

// For example, Colour{255, 255, 255} gives "rgb(255,255,255)".
std::string CssColour(const Colour& colour) {
  return "rgb(" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
         std::to_string(colour.b) + ")";
}

}  // namespace platform
