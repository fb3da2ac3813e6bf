// How the program starts other programs (the user's browser, the program
// that opens a downloaded file).
#pragma once

#include <gio/gio.h>

#include "support/gobject_ref.h"

namespace browser {

// A launch context whose environment lacks the rendering choices that
// ChooseSoftwareRendering() made for this program only: a program started
// for the user draws as it would have without us.
support::GRef<GAppLaunchContext> OtherProgramLaunchContext();

}  // namespace browser
