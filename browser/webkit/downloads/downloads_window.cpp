#include "browser/downloads/downloads_window.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "browser/downloads/download.h"
#include "browser/downloads/download_notification.h"
#include "browser/downloads/download_progress.h"
#include "support/dialog_window.h"

namespace browser {
namespace {

constexpr const char* kTitle = "下载";
constexpr int kWidth = 480;           // every row's width: the window never widens
constexpr int kMostListHeight = 380;  // then the list scrolls

}  // namespace

DownloadsWindow::~DownloadsWindow() {
  if (recentre_) g_source_remove(recentre_);
  ForgetParent();
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    gtk_widget_destroy(window_.get());
  }
}

GtkWindow* DownloadsWindow::window() const { return window_ ? GTK_WINDOW(window_.get()) : nullptr; }

void DownloadsWindow::Add(Download& download) {
  if (!window_) {
    GtkWidget* scrolled = content_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), kMostListHeight);
    list_ = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list_), GTK_SELECTION_NONE);
    gtk_widget_set_size_request(list_, kWidth, -1);
    gtk_container_add(GTK_CONTAINER(scrolled), list_);
    gtk_widget_show_all(scrolled);
    MakeWindow(download.parent());
    Hold(scrolled);
  }
  auto row =
      DownloadProgress::Follow(download, [this, in_flight = download.notifications()](
                                             DownloadProgress& row) { Ended(row, in_flight); });
  gtk_list_box_prepend(GTK_LIST_BOX(list_), row->widget());  // the newest first
  GtkWidget* list_row = gtk_widget_get_parent(row->widget());
  gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(list_row), FALSE);
  gtk_widget_show(list_row);
  rows_.push_back(row);
  gtk_window_present(GTK_WINDOW(window_.get()));
  // Its 取消 has the keyboard, as the window comes up for it.
  gtk_widget_child_focus(row->widget(), GTK_DIR_TAB_FORWARD);
}

void DownloadsWindow::Ended(DownloadProgress& row, const NotificationsInFlight& in_flight) {
  const bool completed = row.state() == Download::State::kCompleted;
  if (!completed && row.state() != Download::State::kFailed) return;  // the user's own cancel
  // A user away from the program is told on the desktop.
  const bool away = UserIsAway(parent_, GTK_WINDOW(window_.get()));
  if (away)
    NotifyDownloadEnded(in_flight, parent_,
                        DownloadEndedText(completed, row.file_name(), row.failure()));
  // A complete file is told where it is, also when the window was put away
  // (without taking the keyboard from where the user is).
  if (completed && !gtk_widget_get_visible(window_.get())) {
    if (away)
      gtk_widget_show(window_.get());
    else
      gtk_window_present(GTK_WINDOW(window_.get()));
  }
}

void DownloadsWindow::MakeWindow(GtkWindow* parent) {
  window_ = support::GRef<GtkWidget>::Share(GTK_WIDGET(
      g_object_new(GTK_TYPE_WINDOW, "type", support::DialogWindowType(parent), nullptr)));
  GtkWindow* window = GTK_WINDOW(window_.get());
  support::FrameDialog(window_.get());
  gtk_window_set_title(window, kTitle);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_resizable(window, FALSE);
  placed_width_ = placed_height_ = 0;
  if (parent) {
    parent_ = parent;
    g_object_add_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer*>(&parent_));
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  }
  // Centred again whenever its size changes (a row added, a failure's
  // words), or its frame's (the window manager framing it once shown).
  const auto recentre_soon = +[](DownloadsWindow* self) {
    if (!self->recentre_)
      self->recentre_ = g_idle_add(
          +[](gpointer self) {
            static_cast<DownloadsWindow*>(self)->recentre_ = 0;
            static_cast<DownloadsWindow*>(self)->Recentre();
            return gboolean(G_SOURCE_REMOVE);
          },
          self);
    return gboolean(FALSE);
  };
  g_signal_connect_swapped(window, "size-allocate", G_CALLBACK(recentre_soon), this);
  g_signal_connect_swapped(window, "configure-event", G_CALLBACK(recentre_soon), this);
  g_signal_connect_swapped(window, "map-event", G_CALLBACK(recentre_soon), this);
  // Shown again later, it is centred anew (the main window may have moved).
  g_signal_connect_swapped(window, "unmap", G_CALLBACK(+[](DownloadsWindow* self) {
                             self->placed_width_ = self->placed_height_ = 0;
                           }),
                           this);
  if (parent && gtk_window_get_window_type(window) == GTK_WINDOW_POPUP) {
    // Made as part of the main window (Wayland): it goes when that window
    // goes, so then the list moves to a window of its own. Keys reach the
    // main window's surface; those typed with the pointer over this window
    // are handed on to it. Without the window manager's frame it has a
    // title bar of its own, to be closed by.
    GtkWidget* frame = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* bar = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), kTitle);
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    gtk_box_pack_start(GTK_BOX(frame), bar, FALSE, FALSE, 0);
    gtk_widget_show_all(frame);
    gtk_container_add(GTK_CONTAINER(window), frame);
    parent_hidden_ = support::SignalConnection(
        parent, g_signal_connect_swapped(
                    parent, "hide",
                    G_CALLBACK(+[](DownloadsWindow* self) { self->MoveToOwnWindow(); }), this));
    auto hand_on = +[](GtkWidget*, GdkEvent* event, gpointer self) {
      auto* downloads = static_cast<DownloadsWindow*>(self);
      if (!downloads->pointer_inside_ || !gtk_widget_get_mapped(downloads->window_.get()))
        return gboolean(FALSE);
      gtk_widget_event(downloads->window_.get(), event);
      return gboolean(TRUE);
    };
    parent_key_pressed_ = support::SignalConnection(
        parent, g_signal_connect(parent, "key-press-event", G_CALLBACK(hand_on), this));
    parent_key_released_ = support::SignalConnection(
        parent, g_signal_connect(parent, "key-release-event", G_CALLBACK(hand_on), this));
    gtk_widget_add_events(window_.get(), GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    auto crossed = +[](GtkWidget*, GdkEventCrossing* crossing, gpointer self) {
      if (crossing->detail != GDK_NOTIFY_INFERIOR)
        static_cast<DownloadsWindow*>(self)->pointer_inside_ = crossing->type == GDK_ENTER_NOTIFY;
      return gboolean(FALSE);
    };
    g_signal_connect(window, "enter-notify-event", G_CALLBACK(crossed), this);
    g_signal_connect(window, "leave-notify-event", G_CALLBACK(crossed), this);
    // Hidden, it gets no leave: shown again, it waits for the pointer anew.
    g_signal_connect_swapped(
        window, "unmap", G_CALLBACK(+[](DownloadsWindow* self) { self->pointer_inside_ = false; }),
        this);
  } else if (parent) {
    // The main window closed while files still come: this window stays on
    // its own until they have ended.
    parent_hidden_ = support::SignalConnection(
        parent, g_signal_connect_swapped(parent, "hide", G_CALLBACK(+[](DownloadsWindow* self) {
                                           gtk_window_set_transient_for(
                                               GTK_WINDOW(self->window_.get()), nullptr);
                                           self->ForgetParent();
                                         }),
                                         this));
  }
  // Closing it, or Esc, only puts it out of the way: the downloads go on
  // (only 取消 stops one), and the rows stay.
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
  g_signal_connect(window, "key-press-event",
                   G_CALLBACK(+[](GtkWidget* window, GdkEventKey* key, gpointer) {
                     if (key->keyval != GDK_KEY_Escape) return gboolean(FALSE);
                     gtk_widget_hide(window);
                     return gboolean(TRUE);
                   }),
                   nullptr);
}

void DownloadsWindow::ForgetParent() {
  parent_hidden_.disconnect();
  parent_key_pressed_.disconnect();
  parent_key_released_.disconnect();
  if (parent_)
    g_object_remove_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer*>(&parent_));
  parent_ = nullptr;
}

void DownloadsWindow::MoveToOwnWindow() {
  ForgetParent();
  pointer_inside_ = false;
  const support::GRef<GtkWidget> previous = std::move(window_);
  const bool shown = gtk_widget_get_visible(previous.get());
  g_object_ref(content_);
  gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(content_)), content_);
  g_signal_handlers_disconnect_by_data(previous.get(), this);
  gtk_widget_destroy(previous.get());
  MakeWindow(nullptr);
  Hold(content_);
  g_object_unref(content_);
  if (shown) gtk_widget_show(window_.get());
}

void DownloadsWindow::Hold(GtkWidget* content) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window_.get()));
  if (child)
    gtk_box_pack_start(GTK_BOX(child), content, TRUE, TRUE, 0);
  else
    gtk_container_add(GTK_CONTAINER(window_.get()), content);
}

void DownloadsWindow::Recentre() {
  GtkWindow* window = GTK_WINDOW(window_.get());
  GdkWindow* surface = gtk_widget_get_window(window_.get());
  if (!parent_ || !gtk_widget_get_mapped(GTK_WIDGET(parent_)) || !surface ||
      !gtk_widget_get_visible(window_.get()))
    return;
  // The window manager's frame counts: the whole window is centred, as the
  // user sees it. (A move places the frame's corner.)
  GdkRectangle frame;
  gdk_window_get_frame_extents(surface, &frame);
  if (frame.width == placed_width_ && frame.height == placed_height_) return;
  placed_width_ = frame.width;
  placed_height_ = frame.height;
  int x = 0, y = 0, parent_width = 0, parent_height = 0;
  gtk_window_get_position(parent_, &x, &y);
  gtk_window_get_size(parent_, &parent_width, &parent_height);
  gtk_window_move(window, std::max(0, x + (parent_width - frame.width) / 2),
                  std::max(0, y + (parent_height - frame.height) / 2));
}

}  // namespace browser
