// The kind of window a modal dialog over one of the program's windows is
// made as. On X11 it is a window of its own, which the window manager
// centres on its owner as asked (transient for it, centred on it). A Wayland
// compositor places windows of their own where it likes (weston: anywhere on
// the screen, whatever their owner) and lets no client place them; there the
// dialog is made as part of its owner instead, a transient window of the
// pop-up kind that the toolkit itself places relative to the owner, as it
// does menus and tooltips. It takes the keyboard through its modal grab,
// and goes with its owner: modal dialogs only, or a window that gets its
// keys and outlives its owner by means of its own (a download's window).
#pragma once

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace support {

inline GtkWindowType DialogWindowType(GtkWindow* owner) {
#ifdef GDK_WINDOWING_WAYLAND
  if (owner && gtk_widget_get_visible(GTK_WIDGET(owner)) &&
      GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(owner))))
    return GTK_WINDOW_POPUP;
#else
  (void)owner;
#endif
  return GTK_WINDOW_TOPLEVEL;
}

// A dialog made as part of its owner has no frame of the window manager's:
// it gets a thin border of its own, to stand apart from what lies below.
inline void FrameDialog(GtkWidget* dialog) {
  if (gtk_window_get_window_type(GTK_WINDOW(dialog)) != GTK_WINDOW_POPUP) return;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "* { border: 1px solid #8a8a8a; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(dialog), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

}  // namespace support
