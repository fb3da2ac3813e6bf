// velmaro-test-xsettings: a minimal XSETTINGS manager for the end-to-end
// tests, as a desktop's settings daemon would be. It announces itself on
// the display in $DISPLAY and publishes Gdk/WindowScalingFactor; each line
// read from standard input ("1", "2") publishes a new value, which GTK
// programs on the display follow at once. Prints "ready" after each one.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

void Append32(std::vector<unsigned char>& out, std::uint32_t value) {
  // Written in the byte order announced at the start (LSBFirst).
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The _XSETTINGS_SETTINGS property with one integer setting.
std::vector<unsigned char> Settings(std::uint32_t serial, const std::string& name,
                                    std::int32_t value) {
  std::vector<unsigned char> out = {LSBFirst, 0, 0, 0};
  Append32(out, serial);
  Append32(out, 1);  // one setting
  out.push_back(0);  // XSettingsTypeInteger
  out.push_back(0);
  out.push_back(static_cast<unsigned char>(name.size() & 0xff));
  out.push_back(static_cast<unsigned char>(name.size() >> 8));
  out.insert(out.end(), name.begin(), name.end());
  while (out.size() % 4) out.push_back(0);
  Append32(out, serial);  // last change
  Append32(out, static_cast<std::uint32_t>(value));
  return out;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "velmaro-test-xsettings: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const Window manager = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
  const std::string selection_name = "_XSETTINGS_S" + std::to_string(screen);
  const Atom selection = XInternAtom(display, selection_name.c_str(), False);
  const Atom settings_atom = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  const Atom manager_atom = XInternAtom(display, "MANAGER", False);

  std::uint32_t serial = 0;
  auto publish = [&](int scale) {
    const std::vector<unsigned char> data = Settings(++serial, "Gdk/WindowScalingFactor", scale);
    XChangeProperty(display, manager, settings_atom, settings_atom, 8, PropModeReplace, data.data(),
                    static_cast<int>(data.size()));
    XSync(display, False);
  };

  std::string line;
  if (!std::getline(std::cin, line)) return 0;
  publish(std::stoi(line));
  XSetSelectionOwner(display, selection, manager, CurrentTime);
  if (XGetSelectionOwner(display, selection) != manager) {
    std::fprintf(stderr, "velmaro-test-xsettings: another settings manager runs\n");
    return 1;
  }
  XEvent announce{};
  announce.xclient.type = ClientMessage;
  announce.xclient.window = root;
  announce.xclient.message_type = manager_atom;
  announce.xclient.format = 32;
  announce.xclient.data.l[0] = CurrentTime;
  announce.xclient.data.l[1] = static_cast<long>(selection);
  announce.xclient.data.l[2] = static_cast<long>(manager);
  XSendEvent(display, root, False, StructureNotifyMask, &announce);
  XSync(display, False);
  std::cout << "ready" << std::endl;

  while (std::getline(std::cin, line)) {
    publish(std::stoi(line));
    std::cout << "ready" << std::endl;
  }
  XCloseDisplay(display);
  return 0;
}
