// The cost of hovering: one mouse move over a tile whose text the location
// label already shows, through three doors — the window's mouse router, the
// tile's handler called directly, and a real toolkit motion event through
// the message loop (the application-wide message event included) — and the
// repaints that a storm of such moves asks for.
//
//   bench_hover [Google Benchmark flags]   times the three doors, then prints
//                                          the repaint counts
//   bench_hover --callgrind=router|handler|event [--moves=N]
//                                          runs N moves (10,000) of one door
//                                          with callgrind's counting on only
//                                          around them (run under
//                                          valgrind --tool=callgrind
//                                          --collect-atstart=no)
//
// It shows the real main window, with the scripted pane engine, on the
// display in $DISPLAY.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Unit1.h"
#include "browser/scripted_pane.h"
#include "platform/application.h"

namespace {

// Inside tile b1 (client 32,24 .. 105,113), and on the bare skin above the
// tiles, where only the background picture takes the mouse.
constexpr int kTileX = 60, kTileY = 60;
constexpr int kBackgroundX = 250, kBackgroundY = 10;

TForm1* form = nullptr;

void Pump() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Runs the loop for a while, so that queued redraws reach the screen.
void RunFor(int ms) {
  const gint64 until = g_get_monotonic_time() + ms * 1000;
  while (g_get_monotonic_time() < until) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(1000);
  }
}

// A motion event as the X server would send it to the window's surface.
class MotionEvents {
 public:
  explicit MotionEvents(TForm1& f) {
    GdkWindow* window = gtk_widget_get_window(f.surface());
    GdkDisplay* display = gdk_window_get_display(window);
    event_ = gdk_event_new(GDK_MOTION_NOTIFY);
    event_->motion.window = GDK_WINDOW(g_object_ref(window));
    event_->motion.send_event = TRUE;
    gdk_event_set_device(event_, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
  }
  ~MotionEvents() { gdk_event_free(event_); }
  MotionEvents(const MotionEvents&) = delete;
  MotionEvents& operator=(const MotionEvents&) = delete;

  // Queues one move to (x, y) and lets the loop handle it.
  void Move(int x, int y) {
    event_->motion.x = x;
    event_->motion.y = y;
    event_->motion.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    gdk_event_put(event_);
    gtk_main_iteration_do(FALSE);
  }

 private:
  GdkEvent* event_;
};

// Puts the label on the tile's text, so that every timed move leaves it as it is.
void HoverTile() {
  form->router().Move(0, kTileX, kTileY);
  if (form->url->caption() != form->b1->hint()) {
    std::fprintf(stderr, "bench_hover: a move over b1 did not set the location label\n");
    std::exit(2);
  }
}

void BM_RouterMove(benchmark::State& state) {
  HoverTile();
  int i = 0;
  for (auto _ : state) form->router().Move(0, kTileX + (++i & 7), kTileY);
}
BENCHMARK(BM_RouterMove);

void BM_HandlerDirect(benchmark::State& state) {
  HoverTile();
  int i = 0;
  for (auto _ : state) form->b1MouseMove(form->b1, 0, kTileX - 32 + (++i & 7), kTileY - 24);
}
BENCHMARK(BM_HandlerDirect);

void BM_ToolkitMotionEvent(benchmark::State& state) {
  HoverTile();
  MotionEvents events(*form);
  int i = 0;
  for (auto _ : state) events.Move(kTileX + (++i & 7), kTileY);
  Pump();
}
BENCHMARK(BM_ToolkitMotionEvent);

// Counts the surface's draws, i.e. the repaints that really happen.
int draws = 0;
gboolean CountDraw(GtkWidget*, cairo_t*, gpointer) {
  ++draws;
  return FALSE;
}

// `moves` moves to (x, y) from elsewhere: the label's repaint requests and
// the surface's draws for the first move and for all the others.
void Storm(const char* where, int x, int y, int moves) {
  RunFor(100);
  const int requests0 = form->url->repaint_requests();
  const int draws0 = draws;
  form->router().Move(0, x, y);
  RunFor(100);
  const int requests1 = form->url->repaint_requests();
  const int draws1 = draws;
  for (int i = 1; i < moves; ++i) form->router().Move(0, x + (i & 7), y);
  RunFor(100);
  std::printf(
      "repaints %s moves %d first_requests %d first_draws %d rest_requests %d rest_draws %d\n",
      where, moves, requests1 - requests0, draws1 - draws0,
      form->url->repaint_requests() - requests1, draws - draws1);
}

int Callgrind(const std::string& door, int moves) {
  HoverTile();
  if (door == "router") {
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < moves; ++i) form->router().Move(0, kTileX + (i & 7), kTileY);
    CALLGRIND_TOGGLE_COLLECT;
  } else if (door == "handler") {
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < moves; ++i) form->b1MouseMove(form->b1, 0, kTileX - 32 + (i & 7), 36);
    CALLGRIND_TOGGLE_COLLECT;
  } else if (door == "event") {
    MotionEvents events(*form);
    events.Move(kTileX, kTileY);
    Pump();
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < moves; ++i) events.Move(kTileX + (i & 7), kTileY);
    CALLGRIND_TOGGLE_COLLECT;
  } else {
    std::fprintf(stderr, "bench_hover: --callgrind takes router, handler or event\n");
    return 64;
  }
  std::printf("callgrind %s moves %d\n", door.c_str(), moves);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string callgrind;
  int moves = 10000;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--callgrind=", 12) == 0)
      callgrind = argv[i] + 12;
    else if (std::strncmp(argv[i], "--moves=", 8) == 0)
      moves = std::atoi(argv[i] + 8);
  }
  if (callgrind.empty()) benchmark::Initialize(&argc, argv);

  platform::Application app;
  std::string error;
  if (!app.Initialize(error)) {
    std::fprintf(stderr, "bench_hover needs an X display: %s\n", error.c_str());
    return 2;
  }
  app.SetTitle(texts::kApplicationTitle);
  browser::ScriptedPaneFactory panes;
  auto main_window = std::make_unique<TForm1>(panes);
  form = main_window.get();
  Form1 = form;
  app.SetMainForm(form);
  form->Show();
  RunFor(300);
  g_signal_connect_after(form->surface(), "draw", G_CALLBACK(CountDraw), nullptr);

  int status = 0;
  if (!callgrind.empty()) {
    status = Callgrind(callgrind, moves);
  } else {
    // The storms first, while only they have moved the mouse: from the bare
    // skin onto the tile, then from the tile back to the skin (no section
    // opened yet, so the background's text is empty).
    form->router().Move(0, kBackgroundX, kBackgroundY);
    Storm("tile", kTileX, kTileY, moves);
    Storm("background", kBackgroundX, kBackgroundY, moves);
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  std::fflush(stdout);
  main_window.reset();
  Form1 = nullptr;
  return status;
}
