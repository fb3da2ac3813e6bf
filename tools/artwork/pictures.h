// The four pictures the program embeds, each drawn from scratch.
#pragma once

#include "canvas.h"

namespace artwork {

// Main window background, 928 x 678: title band with the eight section
// tiles, toolbar with the address box, content area, status band.
Canvas draw_skin();

// Side panel header and body, 208 x 479.
Canvas draw_side_panel();

// Button that reopens the side panel, 42 x 23.
Canvas draw_reopen_button();

// Program icon, 256 x 256 with alpha: five book spines.
Canvas draw_app_icon();

}  // namespace artwork
