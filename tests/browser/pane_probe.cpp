// A one-shot program for the restart test: opens one address in a WebKit
// pane, prints the page's title and exits. Its data folders come from the
// environment (XDG_DATA_HOME, XDG_CACHE_HOME), as the program's would.
// Notices the engine gives the user come first, one line each: "notice: …".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "browser/webkit_pane.h"
#include "browser/webkit_pane_factory.h"
#include "fake_prompts.h"
#include "time_scale.h"

int main(int argc, char** argv) {
  if (argc != 2 || !gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "usage: pane_probe ADDRESS (needs $DISPLAY)\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  browser::testing::FakePrompts prompts;
  prompts.notices->read = [](GtkWindow*, const std::string& text) {
    std::string line = text;
    for (char& c : line)
      if (c == '\n') c = ' ';
    printf("notice: %s\n", line.c_str());
  };
  std::string title;
  {
    browser::WebKitPaneFactory factory(prompts.prompts());
    auto pane = factory.Create("w");
    gtk_container_add(GTK_CONTAINER(window), pane->Host());
    gtk_widget_show_all(window);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    pane->OnLoadComplete = [&] { g_main_loop_quit(loop); };
    pane->Navigate(argv[1]);
    // The guard stays in place once it has fired, so that removing it
    // below is right either way.
    guint guard = g_timeout_add(
        static_cast<guint>(velmaro_test::Scaled(30) * 1000),
        [](gpointer l) {
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return gboolean(G_SOURCE_CONTINUE);
        },
        loop);
    g_main_loop_run(loop);
    g_source_remove(guard);
    auto* view = browser::ViewOf(*pane);
    // The title may reach us just after the load has finished. The wait
    // also lets the network process write its cookie store before we leave.
    for (int i = 0;
         i < 100 && !(webkit_web_view_get_title(view) && *webkit_web_view_get_title(view)); ++i)
      g_main_context_iteration(nullptr, FALSE), g_usleep(20000);
    for (int i = 0; i < 25; ++i) g_main_context_iteration(nullptr, FALSE), g_usleep(20000);
    title = webkit_web_view_get_title(view) ? webkit_web_view_get_title(view) : "";
    g_main_loop_unref(loop);
  }
  gtk_widget_destroy(window);
  printf("%s\n", title.c_str());
  return 0;
}
