// An object that ends itself from inside a signal or timer handler of its
// own must outlive that handler: the list that owns it lets it go once the
// main loop is idle.
#pragma once

#include <glib.h>

#include <vector>

namespace browser {

// Removes `item` from `owners` (smart pointers that own it; a list that
// lives as long as the program) once the main loop is idle.
template <typename Owner>
void RemoveWhenIdle(std::vector<Owner>& owners, const void* item) {
  struct Removal {
    std::vector<Owner>* owners;
    const void* item;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer data) {
        const auto* removal = static_cast<Removal*>(data);
        std::erase_if(*removal->owners,
                      [&](const Owner& owner) { return owner.get() == removal->item; });
        return gboolean(G_SOURCE_REMOVE);
      },
      new Removal{&owners, item}, +[](gpointer data) { delete static_cast<Removal*>(data); });
}

}  // namespace browser
