// The WebKit pane's browser commands and the keys and wheel turns that
// give them.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <utility>

#include "browser/dialogs/print_gate.h"
#include "browser/engine.h"
#include "browser/navigation/history_keys.h"
#include "browser/overlays/find_bar.h"
#include "browser/overlays/zoom_indicator.h"
#include "browser/webkit_pane.h"

namespace browser {

// Returning TRUE ends GTK's handling of the key. Back and Forward are swallowed while the page has
// focus, since the listener set in ListenToHistoryKeys runs them; with focus elsewhere they go to
// TakeKey like other keys.
gboolean WebKitPane::OnHostKey(GtkWidget*, GdkEventKey* event, gpointer self_ptr) {
  auto* self = static_cast<WebKitPane*>(self_ptr);
  const KeyStroke key = KeyStrokeOf(event);
  const std::optional<PaneCommand> command = CommandForKey(key);
  // From the page, history keys arrive through its report (history_keys.h),
  // even when the engine hands them back too: taken once, from there.
  if ((command == PaneCommand::Back || command == PaneCommand::Forward) && self->view_ &&
      gtk_widget_is_focus(GTK_WIDGET(self->view_.get())))
    return TRUE;
  return self->TakeKey(key);
}

// One listener serves the panes of an engine, so a call that finds it already listened to does
// nothing. The callback holds the engine weakly, so that listening does not keep it alive.
void WebKitPane::ListenToHistoryKeys() {
  HistoryKeys& keys = engine_->history_keys();
  if (keys.listened()) return;
  // The report does not say which view sent it: the key went to the page
  // that has the keyboard.
  keys.Listen([weak = std::weak_ptr<Engine>(engine_)](int step) {
    auto engine = weak.lock();
    if (!engine) return;
    for (WebKitPane* pane : engine->panes().panes()) {
      if (!pane->view_ || !gtk_widget_is_focus(GTK_WIDGET(pane->view_.get()))) continue;
      // A step of -1 goes back; zero or more goes forward. If no pane's page has focus, the loop
      // ends and the report is dropped.
      pane->RunCommand(step < 0 ? PaneCommand::Back : PaneCommand::Forward);
      return;
    }
  });
}

// Turns Ctrl and the wheel into one zoom step per event, whatever the distance: a smooth delta_y
// of -0.2 and one of -3 both zoom in once. FALSE leaves plain and sideways scrolling to the page.
gboolean WebKitPane::OnHostScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  int direction = 0;
  if (event->direction == GDK_SCROLL_UP)
    direction = 1;
  else if (event->direction == GDK_SCROLL_DOWN)
    direction = -1;
  else if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0)
    direction = event->delta_y < 0 ? 1 : -1;
  if (direction == 0) return FALSE;
  static_cast<WebKitPane*>(self)->RunCommand(direction > 0 ? PaneCommand::ZoomIn
                                                           : PaneCommand::ZoomOut);
  return TRUE;
}

// The comparison must come before the new level is stored, or the indicator would never show.
// Without a view the level is still kept in choices_.
void WebKitPane::SetZoom(double level) {
  if (level != choices_.zoom) overlays_.zoom_indicator->Show(level);
  choices_.zoom = level;
  if (view_) webkit_web_view_set_zoom_level(view_.get(), level);
}

void WebKitPane::RunCommandImpl(PaneCommand command) {
  WebKitWebView* view = view_.get();
  switch (command) {
    case PaneCommand::Reload:
    case PaneCommand::ReloadBypassCache:
      // The address is null until something has been loaded, and then there is nothing to reload.
      if (view && webkit_web_view_get_uri(view)) Reload(command == PaneCommand::ReloadBypassCache);
      break;
    case PaneCommand::Back:
      if (view && webkit_web_view_can_go_back(view)) GoBack();
      break;
    case PaneCommand::Forward:
      if (view && webkit_web_view_can_go_forward(view)) GoForward();
      break;
    case PaneCommand::Stop:
      if (view) webkit_web_view_stop_loading(view);
      break;
    case PaneCommand::Find:
      if (view) overlays_.find_bar->Open();
      break;
    case PaneCommand::FindNext:
    case PaneCommand::FindPrevious:
      if (view) overlays_.find_bar->Step(command == PaneCommand::FindNext);
      break;
    case PaneCommand::Print:
      if (view && webkit_web_view_get_uri(view)) PrintIfAllowed(view, PrintCause::kPrintKey);
      break;
    // Steps count from the stored level, not the view's, so zooming works before a view exists.
    case PaneCommand::ZoomIn: SetZoom(NextZoomStep(choices_.zoom, +1)); break;
    case PaneCommand::ZoomOut: SetZoom(NextZoomStep(choices_.zoom, -1)); break;
    case PaneCommand::ZoomReset: SetZoom(1.0); break;
  }
}

}  // namespace browser
