#include "browser/software_rendering.h"

#include <glib.h>

#include <string>
#include <vector>

#include "browser/prompts/launch_context.h"

namespace browser {
namespace {

// The variables set here (the user had set none of them), for the programs
// started for the user, which must not inherit them. Process-wide, as the
// environment they were set in.
std::vector<std::string>& SetByUs() {
  static std::vector<std::string> names;
  return names;
}

void Choose(const char* name, const char* value) {
  if (g_getenv(name)) return;  // the user's choice stands
  g_setenv(name, value, TRUE);
  SetByUs().push_back(name);
}

}  // namespace

void ChooseSoftwareRendering() {
  // Without these the program's own process loads mesa's GL driver (libLLVM
  // and swrast_dri under software GL: ~9 MiB of private memory and some
  // 80 ms at start) although nothing in it draws GL:
  //  - GTK probes GLX for the window's visuals (the first GTK program on a
  //    display) unless GL is disabled;
  Choose("GDK_GL", "disable");
  //  - WebKitGTK makes an EGL display while the web context is made, to
  //    see whether its DMA-BUF renderer can run. That renderer serves only
  //    accelerated compositing, which the panes never use;
  Choose("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  //  - and again when it starts the web process, only to learn which GPU
  //    render node to hand it. Named here, the engine asks no display; a
  //    path that is no device leaves the web process on its software
  //    display, as on a machine without GPU.
  Choose("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null/no-render-device");
  // The engine's own processes inherit these, as they must; the programs
  // started for the user do not (OtherProgramLaunchContext).
}

support::GRef<GAppLaunchContext> OtherProgramLaunchContext() {
  auto context = support::GRef<GAppLaunchContext>::Adopt(g_app_launch_context_new());
  for (const std::string& name : SetByUs())
    g_app_launch_context_unsetenv(context.get(), name.c_str());
  return context;
}

}  // namespace browser
