// The panes paint in software (hardware acceleration NEVER), so the program
// keeps its own process off the GPU path altogether.
#pragma once

namespace browser {

// Call first in main(), before the toolkit opens the display and before the
// engine is made: tells GTK and WebKitGTK, through their documented
// variables, that this process draws no GL. A variable the user has set
// stays as the user set it.
void ChooseSoftwareRendering();

}  // namespace browser
