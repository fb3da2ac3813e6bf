// The four pictures the program embeds, each drawn from scratch at a scale
// of 1 or 2 (twice the pixels each way, the same picture).
#pragma once

#include "canvas.h"

namespace artwork {

// Main window background, 928 x 678: title band with the eight section
// tiles, toolbar with the address box, content area, status band.
Canvas draw_skin(int scale);

// Side panel header and body, 208 x 479.
Canvas draw_side_panel(int scale);

// Button that reopens the side panel, 42 x 23.
Canvas draw_reopen_button(int scale);

// Program icon, 256 x 256 with alpha (512 x 512 at scale 2): five book spines.
Canvas draw_app_icon(int scale);

}  // namespace artwork
