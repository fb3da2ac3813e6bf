/*
 * Shows hint text in a pop-up beside the pointer, and supplies one-shot timers that run on the
 * GLib main loop. Show measures the text, sizes and places the window, and keeps the layout and
 * its offsets for OnDraw to paint. The timers share the pending_ map: a callback stays there from
 * Start until it is stopped or fires.
 */
#include "platform/hint_window.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/system_colours.h"

namespace platform {

namespace {

constexpr int kFrame = 1;

// The padding the theme gives its own tooltips.
GtkBorder TooltipPadding() {
  // The path describes a tooltip node to the style system, so the theme's padding can be read
  // without creating a tooltip widget.
  GtkWidgetPath* path = gtk_widget_path_new();
  gtk_widget_path_append_type(path, GTK_TYPE_WINDOW);
  gtk_widget_path_iter_set_object_name(path, -1, "tooltip");
  gtk_widget_path_iter_add_class(path, -1, GTK_STYLE_CLASS_BACKGROUND);
  auto style = support::GRef<GtkStyleContext>::Adopt(gtk_style_context_new());
  gtk_style_context_set_path(style.get(), path);
  // The style context has its own copy of the path by now.
  gtk_widget_path_unref(path);
  GtkBorder padding{};
  gtk_style_context_get_padding(style.get(), GTK_STATE_FLAG_NORMAL, &padding);
  return padding;
}

void SetSource(cairo_t* cr, Colour c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

}  // namespace

HintWindow::HintWindow(GtkWindow* owner) : owner_(owner) {
  window_ = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_TOOLTIP);
  gtk_window_set_transient_for(GTK_WINDOW(window_), owner_);
  gtk_widget_set_name(window_, "hint");
  // GTK leaves the background to OnDraw.
  gtk_widget_set_app_paintable(window_, TRUE);
  g_signal_connect(window_, "draw", G_CALLBACK(OnDraw), this);
}

HintWindow::~HintWindow() { gtk_widget_destroy(window_); }

void HintWindow::Show(const std::string& text) {
  GdkWindow* main = gtk_widget_get_window(GTK_WIDGET(owner_));
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window_));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  // An owner that is not realized has no native window to measure the pointer against, so the call
  // changes nothing.
  if (!main || !pointer) return;

  // The text's whole ink lies inside, not only its layout box: some glyphs
  // reach past the box.
  // Kept for drawing, so the text drawn is the text measured.
  layout_ =
      support::GRef<PangoLayout>::Adopt(gtk_widget_create_pango_layout(window_, text.c_str()));
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout_.get(), &ink, &logical);
  // The union of both boxes. Ink can start left of the layout box: with ink.x -2 and logical.x 0,
  // left is -2.
  const int left = std::min(ink.x, logical.x);
  const int top = std::min(ink.y, logical.y);
  const int right = std::max(ink.x + ink.width, logical.x + logical.width);
  const int bottom = std::max(ink.y + ink.height, logical.y + logical.height);
  const GtkBorder padding = TooltipPadding();
  // Subtracting left moves the leftmost ink to the inner edge of the padding. With padding 6 and
  // left -2 the text is drawn at 1 + 6 + 2 = 9, and its ink starts at 7.
  text_left_ = kFrame + padding.left - left;
  text_top_ = kFrame + padding.top - top;
  const int width = (right - left) + padding.left + padding.right + 2 * kFrame;
  const int height = (bottom - top) + padding.top + padding.bottom + 2 * kFrame;
  // The request sets the minimum size; the resize also shrinks the window after a longer hint.
  gtk_widget_set_size_request(window_, width, height);
  gtk_window_resize(GTK_WINDOW(window_), width, height);

  // Against the pointer's place in the main window: the window system puts
  // the pop-up there, kept on the screen.
  int x = 0, y = 0;
  gdk_window_get_device_position(main, pointer, &x, &y, nullptr);
  // As tall as kPointerHeight, so that the hint starts below the pointer and not under it. Near
  // the bottom of the screen it flips above this rectangle, and at the sides it slides along.
  const GdkRectangle under_pointer{x, y, 1, kPointerHeight};
  // Realizing creates the native window, which has to exist before it can be moved.
  gtk_widget_realize(window_);
  gdk_window_move_to_rect(gtk_widget_get_window(window_), &under_pointer, GDK_GRAVITY_SOUTH_WEST,
                          GDK_GRAVITY_NORTH_WEST,
                          GdkAnchorHints(GDK_ANCHOR_FLIP_Y | GDK_ANCHOR_SLIDE_X), 0, 0);
  gtk_widget_show(window_);
  // A window that is already visible may keep its size, and would then not redraw the new text by
  // itself.
  gtk_widget_queue_draw(window_);
}

void HintWindow::Hide() { gtk_widget_hide(window_); }

int HintWindow::OnDraw(GtkWidget* widget, cairo_t* cr, void* data) {
  auto* self = static_cast<HintWindow*>(data);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  // The whole area is filled first and the inside then covered, which leaves a frame kFrame wide.
  SetSource(cr, kWindowText);
  cairo_paint(cr);
  SetSource(cr, kInfoBackground);
  cairo_rectangle(cr, kFrame, kFrame, width - 2 * kFrame, height - 2 * kFrame);
  cairo_fill(cr);
  if (!self->layout_) return TRUE;
  SetSource(cr, kWindowText);
  cairo_move_to(cr, self->text_left_, self->text_top_);
  pango_cairo_show_layout(cr, self->layout_.get());
  return TRUE;
}

MainLoopTimers::~MainLoopTimers() {
  // Removing a source also runs its destroy callback, which frees the TimerCall.
  for (auto& [id, fire] : pending_) g_source_remove(id);
}

// Owned by the GLib source; it tells the static Fire which object and which entry it serves.
struct TimerCall {
  MainLoopTimers* timers;
  unsigned id;
};

unsigned MainLoopTimers::Start(int ms, std::function<void()> fire) {
  auto* call = new TimerCall{this, 0};
  unsigned id = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), Fire, call,
                                   [](gpointer p) { delete static_cast<TimerCall*>(p); });
  // The id is known only once the source exists. It is filled in here, before the main loop can
  // run Fire.
  call->id = id;
  pending_[id] = std::move(fire);
  return id;
}

void MainLoopTimers::Stop(unsigned id) {
  // Erasing first makes stopping an unknown or already fired timer do nothing, as GLib complains
  // about ids it does not know.
  if (pending_.erase(id)) g_source_remove(id);
}

int MainLoopTimers::Fire(void* data) {
  auto* call = static_cast<TimerCall*>(data);
  auto it = call->timers->pending_.find(call->id);
  if (it != call->timers->pending_.end()) {
    // Taken out of the map before the call, so the callback may start or stop timers, its own id
    // included, without disturbing the iterator or the running function.
    auto fire = std::move(it->second);
    call->timers->pending_.erase(it);
    fire();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace platform
