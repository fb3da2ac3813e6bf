#include "browser/downloads/download_progress.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "browser/downloads/download.h"
#include "browser/downloads/remove_when_idle.h"
#include "browser/prompts/external_launch.h"
#include "support/dialog_window.h"

namespace browser {
namespace {

// Every window open now; a window leaves once it is closed.
std::vector<std::shared_ptr<DownloadProgress>>& Open() {
  static std::vector<std::shared_ptr<DownloadProgress>> open;
  return open;
}

constexpr auto kSpeedSpan = std::chrono::seconds(3);
constexpr auto kTextInterval = std::chrono::milliseconds(200);

std::string Size(std::uint64_t bytes) {
  // GLib writes small sizes with an English word ("12 bytes").
  if (bytes < 1000) return std::to_string(bytes) + " 字节";
  support::GChars text(g_format_size(bytes));
  return text.get();
}

std::string Duration(double seconds) {
  const long s = std::lround(std::ceil(seconds));
  if (s < 60) return std::to_string(std::max(s, 1L)) + " 秒";
  if (s < 3600) return std::to_string(s / 60) + " 分 " + std::to_string(s % 60) + " 秒";
  return std::to_string(s / 3600) + " 小时 " + std::to_string(s % 3600 / 60) + " 分";
}

GtkWidget* Label(const char* css_class) {
  GtkWidget* label = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 46);
  if (css_class) gtk_style_context_add_class(gtk_widget_get_style_context(label), css_class);
  return label;
}

std::string FileUri(const std::string& path) {
  support::GChars uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return uri ? uri.get() : "";
}

}  // namespace

std::string DownloadProgress::AmountText(std::uint64_t received, std::uint64_t expected) {
  if (!expected) return "已下载 " + Size(received);
  const int percent =
      int(std::min<double>(100.0, std::floor(100.0 * double(received) / double(expected))));
  return Size(received) + " / " + Size(expected) + "（" + std::to_string(percent) + "%）";
}

std::string DownloadProgress::SpeedText(std::uint64_t received, std::uint64_t expected,
                                        double bytes_per_second) {
  if (bytes_per_second < 0) return "速度：正在计算…";
  std::string text = "速度：" + Size(std::uint64_t(bytes_per_second)) + "/秒";
  if (expected > received) {
    if (bytes_per_second > 0)
      text += "，剩余时间：约 " + Duration(double(expected - received) / bytes_per_second);
    else
      text += "，剩余时间：未知";
  }
  return text;
}

void DownloadProgress::Show(Download& download) {
  auto window = std::shared_ptr<DownloadProgress>(new DownloadProgress(download));
  Open().push_back(window);
  std::weak_ptr<DownloadProgress> weak = window;
  download.Watch([weak](const Download& d) {
    if (auto progress = weak.lock()) progress->Follow(d);
  });
}

DownloadProgress::DownloadProgress(Download& download)
    : download_(&download), prompts_(download.prompts()) {
  MakeWindow(download.parent());
  GtkWidget* box = content_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  heading_ = Label(nullptr);
  gtk_label_set_text(GTK_LABEL(heading_), ("正在下载：" + download.file_name()).c_str());
  bar_ = gtk_progress_bar_new();
  gtk_widget_set_size_request(bar_, 360, -1);
  amount_ = Label(nullptr);
  speed_ = Label("dim-label");
  buttons_ = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons_), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons_), 6);
  GtkWidget* cancel = gtk_button_new_with_label("取消");
  g_signal_connect_swapped(cancel, "clicked", G_CALLBACK(+[](DownloadProgress* self) {
                             if (self->download_) self->download_->Cancel();
                           }),
                           this);
  gtk_container_add(GTK_CONTAINER(buttons_), cancel);
  for (GtkWidget* part : {heading_, bar_, amount_, speed_})
    gtk_box_pack_start(GTK_BOX(box), part, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(box), buttons_, FALSE, FALSE, 6);
  Hold(box);
  Follow(download);
  gtk_widget_show_all(window_.get());
}

void DownloadProgress::MakeWindow(GtkWindow* parent) {
  window_ = support::GRef<GtkWidget>::Share(GTK_WIDGET(
      g_object_new(GTK_TYPE_WINDOW, "type", support::DialogWindowType(parent), nullptr)));
  GtkWindow* window = GTK_WINDOW(window_.get());
  support::FrameDialog(window_.get());
  const gchar* title = g_get_application_name();
  gtk_window_set_title(window, title ? title : "");
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_resizable(window, FALSE);
  if (parent) {
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  }
  if (parent && gtk_window_get_window_type(window) == GTK_WINDOW_POPUP) {
    // Made as part of the main window (Wayland): it goes when that window
    // goes, so then the download moves to a window of its own. Keys reach
    // the main window's surface; those typed with the pointer over this
    // window are handed on to it. Without the window manager's frame it
    // has a title bar of its own, to be closed by.
    GtkWidget* frame = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* bar = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), title ? title : "");
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    gtk_box_pack_start(GTK_BOX(frame), bar, FALSE, FALSE, 0);
    gtk_widget_show_all(frame);
    gtk_container_add(GTK_CONTAINER(window), frame);
    parent_hidden_ = support::SignalConnection(
        parent, g_signal_connect_swapped(
                    parent, "hide",
                    G_CALLBACK(+[](DownloadProgress* self) { self->MoveToOwnWindow(); }), this));
    auto hand_on = +[](GtkWidget*, GdkEvent* event, gpointer self) {
      auto* progress = static_cast<DownloadProgress*>(self);
      if (!progress->pointer_inside_ || !gtk_widget_get_mapped(progress->window_.get()))
        return gboolean(FALSE);
      gtk_widget_event(progress->window_.get(), event);
      return gboolean(TRUE);
    };
    parent_key_pressed_ = support::SignalConnection(
        parent, g_signal_connect(parent, "key-press-event", G_CALLBACK(hand_on), this));
    parent_key_released_ = support::SignalConnection(
        parent, g_signal_connect(parent, "key-release-event", G_CALLBACK(hand_on), this));
    gtk_widget_add_events(window_.get(), GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    auto crossed = +[](GtkWidget*, GdkEventCrossing* crossing, gpointer self) {
      if (crossing->detail != GDK_NOTIFY_INFERIOR)
        static_cast<DownloadProgress*>(self)->pointer_inside_ = crossing->type == GDK_ENTER_NOTIFY;
      return gboolean(FALSE);
    };
    g_signal_connect(window, "enter-notify-event", G_CALLBACK(crossed), this);
    g_signal_connect(window, "leave-notify-event", G_CALLBACK(crossed), this);
    // Hidden, it gets no leave: shown again, it waits for the pointer anew.
    g_signal_connect_swapped(
        window, "unmap", G_CALLBACK(+[](DownloadProgress* self) { self->pointer_inside_ = false; }),
        this);
  } else if (parent) {
    // The main window closed while the file still comes: this window stays
    // on its own until the download ends.
    parent_hidden_ = support::SignalConnection(
        parent, g_signal_connect_swapped(parent, "hide", G_CALLBACK(+[](GtkWindow* self) {
                                           gtk_window_set_transient_for(self, nullptr);
                                         }),
                                         window));
  }
  // Closing the window while the file comes only puts it out of the way:
  // the download goes on (only 取消 stops it), and the window comes back
  // once the file is complete, to say where it is.
  g_signal_connect(window, "delete-event",
                   G_CALLBACK(+[](GtkWidget* window, GdkEvent*, gpointer self) {
                     auto* progress = static_cast<DownloadProgress*>(self);
                     if (progress->download_)
                       gtk_widget_hide(window);
                     else
                       progress->Close();
                     return gboolean(TRUE);
                   }),
                   this);
  // Esc closes a finished download's window (never a running one's).
  g_signal_connect(window, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer self) {
                     auto* progress = static_cast<DownloadProgress*>(self);
                     if (key->keyval != GDK_KEY_Escape || progress->download_)
                       return gboolean(FALSE);
                     progress->Close();
                     return gboolean(TRUE);
                   }),
                   this);
}

void DownloadProgress::MoveToOwnWindow() {
  parent_hidden_.disconnect();
  parent_key_pressed_.disconnect();
  parent_key_released_.disconnect();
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

void DownloadProgress::Hold(GtkWidget* content) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window_.get()));
  if (child)
    gtk_box_pack_start(GTK_BOX(child), content, TRUE, TRUE, 0);
  else
    gtk_container_add(GTK_CONTAINER(window_.get()), content);
}

DownloadProgress::~DownloadProgress() {
  parent_hidden_.disconnect();
  parent_key_pressed_.disconnect();
  parent_key_released_.disconnect();
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  gtk_widget_destroy(window_.get());
}

double DownloadProgress::Speed(std::uint64_t received) {
  const auto now = Clock::now();
  samples_.emplace_back(now, received);
  while (samples_.size() > 2 && now - samples_.front().first > kSpeedSpan) samples_.pop_front();
  const double span = std::chrono::duration<double>(now - samples_.front().first).count();
  if (span < 0.5) return -1;
  return double(received - samples_.front().second) / span;
}

void DownloadProgress::Follow(const Download& d) {
  if (!download_) return;
  if (d.ended()) {
    download_ = nullptr;
    if (d.state() == Download::State::kCompleted)
      Completed(d.destination());
    else
      Close();  // a failure has its own message box; a cancel needs none
    return;
  }
  const std::uint64_t received = d.received_bytes(), expected = d.expected_bytes();
  const double speed = Speed(received);
  const auto now = Clock::now();
  if (now - shown_text_at_ < kTextInterval) return;
  shown_text_at_ = now;
  if (expected)
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_),
                                  std::min(1.0, double(received) / double(expected)));
  else
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar_));
  gtk_label_set_text(GTK_LABEL(amount_), AmountText(received, expected).c_str());
  gtk_label_set_text(GTK_LABEL(speed_), SpeedText(received, expected, speed).c_str());
}

void DownloadProgress::Completed(const std::string& path) {
  path_ = path;
  support::GChars base(g_path_get_basename(path.c_str()));
  gtk_label_set_text(GTK_LABEL(heading_), (std::string("下载完成：") + base.get()).c_str());
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), 1.0);
  GStatBuf info;
  const std::uint64_t size = g_stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
  gtk_label_set_text(GTK_LABEL(amount_), ("共 " + Size(size) + "，保存在：").c_str());
  gtk_label_set_text(GTK_LABEL(speed_), path.c_str());
  gtk_container_foreach(
      GTK_CONTAINER(buttons_), +[](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  auto add = [this](const char* label, GCallback clicked) {
    GtkWidget* button = gtk_button_new_with_label(label);
    g_signal_connect_swapped(button, "clicked", clicked, this);
    gtk_container_add(GTK_CONTAINER(buttons_), button);
    gtk_widget_show(button);
    return button;
  };
  GtkWidget* open =
      add("打开文件", G_CALLBACK(+[](DownloadProgress* self) {
            OpenWithDefaultApplication(self->prompts_, GTK_WINDOW(self->window_.get()),
                                       FileUri(self->path_), "无法打开文件：\n" + self->path_);
          }));
  add("打开所在文件夹", G_CALLBACK(+[](DownloadProgress* self) {
        support::GChars folder(g_path_get_dirname(self->path_.c_str()));
        OpenWithDefaultApplication(self->prompts_, GTK_WINDOW(self->window_.get()),
                                   FileUri(folder.get()),
                                   std::string("无法打开文件夹：\n") + folder.get());
      }));
  add("关闭", G_CALLBACK(+[](DownloadProgress* self) { self->Close(); }));
  gtk_widget_grab_focus(open);
  if (!gtk_widget_get_visible(window_.get())) gtk_window_present(GTK_WINDOW(window_.get()));
}

void DownloadProgress::Close() {
  gtk_widget_hide(window_.get());
  // Deleted once the handler that closed it has returned.
  RemoveWhenIdle(Open(), this);
}

}  // namespace browser
