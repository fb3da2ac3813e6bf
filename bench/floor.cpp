// The floor of the start-up and memory figures: a bare WebKitGTK program
// with one view in a plain window, on the program's own engine (the same
// context, website data, sandbox, settings and rendering choices), loading
// one page. What the program costs beyond it is the program's own.
//
//   bench_floor URL
//
// Its window's class is velmaro-floor; it ends when the window is closed
// or on SIGTERM.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

#include "browser/software_rendering.h"
#include "browser/web_engine.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_floor URL\n");
    return 64;
  }
  browser::ChooseSoftwareRendering();
  g_set_prgname("velmaro-floor");
  gtk_init(&argc, &argv);
  const browser::WebEngine engine = browser::MakeWebEngine();

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 719, 476);  // the showcase pane's size
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                            engine.context.get(), "settings", engine.settings.get(),
                                            "user-content-manager", engine.content.get(), nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
