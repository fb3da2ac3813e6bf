// The engine gives each web process the accessibility bus's address once,
// as the process starts, and finds it itself only once a run, through the
// D-Bus session (an address not found then stays so until the program
// ends). The window's own bridge to the screen readers looks first where
// at-spi names its bus on the X display. Where the two differ (a session
// that cannot answer, or another session than the display's), the frame is
// read and the pages are silent.
#pragma once

namespace browser {

// Hands the engine the accessibility bus the window's bridge uses, before
// any web process starts: the one named in AT_SPI_BUS_ADDRESS (left as it
// is) or, on X11, the one at-spi names on the display's root window. Does
// nothing where the bridge is off (NO_AT_BRIDGE=1) or no bus is named there:
// the engine asks the D-Bus session, as the bridge then does too.
void ShareTheWindowsAccessibilityBus();

}  // namespace browser
