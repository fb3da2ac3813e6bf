#include "browser/processes/accessibility_bus.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <string>

namespace browser {
namespace {

#ifdef GDK_WINDOWING_X11
// The address at-spi's bus launcher puts on the root window of the X
// display it runs on; empty when there is none.
std::string RootWindowBusAddress(GdkDisplay* display) {
  if (!GDK_IS_X11_DISPLAY(display)) return {};
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  GdkAtom type;
  gint format = 0;
  gint length = 0;
  guchar* data = nullptr;
  if (!gdk_property_get(root, gdk_atom_intern_static_string("AT_SPI_BUS"),
                        gdk_atom_intern_static_string("STRING"), 0, 4096, FALSE, &type, &format,
                        &length, &data))
    return {};
  std::string address;
  if (format == 8 && length > 0) address.assign(reinterpret_cast<const char*>(data), length);
  g_free(data);
  return address;
}
#endif

}  // namespace

void ShareTheWindowsAccessibilityBus() {
  const char* named = g_getenv("AT_SPI_BUS_ADDRESS");
  if (named && *named) return;  // the engine and the bridge both take it
  if (g_strcmp0(g_getenv("NO_AT_BRIDGE"), "1") == 0) return;
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  const std::string address = RootWindowBusAddress(display);
  if (address.empty()) return;
  // Read by the engine as it starts its first web process, which is next;
  // the programs the user's addresses are handed to see the same bus.
  g_setenv("AT_SPI_BUS_ADDRESS", address.c_str(), TRUE);
#endif
}

}  // namespace browser
