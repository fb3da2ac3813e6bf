/*
 * Shows one download as a row of widgets: name, state, bar, amounts, a detail line and buttons.
 * The download calls back into the row on each change; while it runs, the row samples the speed
 * and redraws its texts at a limited rate. At the end the row lets go of the download, switches
 * once to its completed, failed or cancelled look, and then tells its owner. From then on it works
 * from the path and texts it has stored itself.
 */
#include "browser/downloads/download_progress.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "browser/downloads/download_files.h"
#include "browser/prompts/external_launch.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

// The window over which speed is averaged: longer is steadier, shorter follows changes sooner.
constexpr auto kSpeedSpan = std::chrono::seconds(3);
constexpr auto kTextInterval = std::chrono::milliseconds(200);

std::string Size(std::uint64_t bytes) {
  // GLib writes small sizes with an English word ("12 bytes").
  if (bytes < 1000) return std::to_string(bytes) + " 字节";
  support::GChars text(g_format_size(bytes));
  return text.get();
}

// Rounded up and never below one second: 0.2 gives "1 秒", 59.2 gives "1 分 0 秒". From an hour on
// the seconds are dropped: 3725 gives "1 小时 2 分".
std::string Duration(double seconds) {
  const long s = std::lround(std::ceil(seconds));
  if (s < 60) return std::to_string(std::max(s, 1L)) + " 秒";
  if (s < 3600) return std::to_string(s / 60) + " 分 " + std::to_string(s % 60) + " 秒";
  return std::to_string(s / 3600) + " 小时 " + std::to_string(s % 3600 / 60) + " 分";
}

GtkWidget* Label(const char* css_class) {
  GtkWidget* label = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  // The row keeps its width whatever it says: the window does not grow.
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_width_chars(GTK_LABEL(label), 1);
  if (css_class) gtk_style_context_add_class(gtk_widget_get_style_context(label), css_class);
  return label;
}

// Empty when the path cannot be made a URI, as with a relative path.
std::string FileUri(const std::string& path) {
  support::GChars uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return uri ? uri.get() : "";
}

}  // namespace

std::string DownloadProgress::AmountText(std::uint64_t received, std::uint64_t expected) {
  // An expected size of zero means that the size is unknown, so there is no percentage to divide
  // for.
  if (!expected) return "已下载 " + Size(received);
  // Rounded down, so 100% does not show early: 1999 of 2000 bytes is 99.95 and reads 99%. The cap
  // covers a download that grows past its expected size.
  const int percent =
      int(std::min<double>(100.0, std::floor(100.0 * double(received) / double(expected))));
  return Size(received) + " / " + Size(expected) + "（" + std::to_string(percent) + "%）";
}

std::string DownloadProgress::SpeedText(std::uint64_t received, std::uint64_t expected,
                                        double bytes_per_second) {
  // A negative speed is Speed's sign that it has not measured long enough.
  if (bytes_per_second < 0) return "速度：正在计算…";
  std::string text = "速度：" + Size(std::uint64_t(bytes_per_second)) + "/秒";
  // Skipped when the size is unknown (zero) or already reached, which also keeps the unsigned
  // subtraction from wrapping. With 3 MB of 9 MB received at 2 MB a second, 3 seconds remain.
  if (expected > received) {
    if (bytes_per_second > 0)
      text += "，剩余时间：约 " + Duration(double(expected - received) / bytes_per_second);
    else
      text += "，剩余时间：未知";
  }
  return text;
}

std::string DownloadProgress::StateText(Download::State state) {
  switch (state) {
    case Download::State::kAsking:
    case Download::State::kRunning: return "正在下载";
    case Download::State::kCompleted: return "下载完成";
    case Download::State::kFailed: return "下载失败";
    case Download::State::kCancelled: return "已取消";
  }
  return {};
}

std::shared_ptr<DownloadProgress> DownloadProgress::Follow(Download& download, Ended ended) {
  auto row = std::shared_ptr<DownloadProgress>(new DownloadProgress(download, std::move(ended)));
  // The watcher holds the row weakly, so a download does not keep a row alive that its owner has
  // dropped.
  std::weak_ptr<DownloadProgress> weak = row;
  download.Watch([weak](const Download& d) {
    // The locked pointer keeps the row alive until Update returns, even if the owner lets go of it
    // in its end callback.
    if (auto progress = weak.lock()) progress->Update(d);
  });
  return row;
}

DownloadProgress::DownloadProgress(Download& download, Ended ended)
    : download_(&download),
      ended_(std::move(ended)),
      name_(download.file_name()),
      prompts_(download.prompts()) {
  row_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  // The row holds its own reference to the box, so taking the box out of a container does not free
  // it.
  g_object_ref_sink(row_);
  gtk_container_set_border_width(GTK_CONTAINER(row_), 10);
  GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  name_label_ = Label(nullptr);
  gtk_label_set_text(GTK_LABEL(name_label_), name_.c_str());
  PangoAttrList* bold = pango_attr_list_new();
  pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(name_label_), bold);
  pango_attr_list_unref(bold);
  state_label_ = gtk_label_new(StateText(state_).c_str());
  gtk_box_pack_start(GTK_BOX(top), name_label_, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(top), state_label_, FALSE, FALSE, 0);
  bar_ = gtk_progress_bar_new();
  amount_ = Label(nullptr);
  detail_ = Label("dim-label");
  GtkWidget* bottom = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  buttons_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(bottom), amount_, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(bottom), buttons_, FALSE, FALSE, 0);
  for (GtkWidget* part : {top, bar_, bottom, detail_})
    gtk_box_pack_start(GTK_BOX(row_), part, FALSE, FALSE, 0);
  // Keeps a container's show_all from bringing the line back after Cancelled has hidden it; it is
  // therefore shown by hand below.
  gtk_widget_set_no_show_all(detail_, TRUE);
  SetButtons({{"取消", G_CALLBACK(+[](DownloadProgress* self) {
                 if (self->download_) self->download_->Cancel();
               })}});
  gtk_widget_show_all(row_);
  gtk_widget_show(detail_);  // the speed, then where the file is or why it failed
  Update(download);
}

DownloadProgress::~DownloadProgress() {
  // Destroying the box takes it out of its parent and destroys the buttons, whose handlers hold a
  // bare pointer to this object. The unref then gives up the reference taken in the constructor.
  gtk_widget_destroy(row_);
  g_object_unref(row_);
}

GtkWindow* DownloadProgress::Window() const {
  GtkWidget* top = gtk_widget_get_toplevel(row_);
  // A row that is not in a window gets its own topmost widget back from GTK, so the type has to be
  // checked.
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

void DownloadProgress::SetButtons(
    std::initializer_list<std::pair<const char*, GCallback>> buttons) {
  // Asked before the old buttons are destroyed, since afterwards there is no telling whether one
  // of them had the focus.
  GtkWindow* window = Window();
  GtkWidget* focus = window ? gtk_window_get_focus(window) : nullptr;
  const bool had_focus = focus && gtk_widget_is_ancestor(focus, buttons_);
  gtk_container_foreach(
      GTK_CONTAINER(buttons_), +[](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  GtkWidget* first = nullptr;
  for (const auto& [label, clicked] : buttons) {
    GtkWidget* button = gtk_button_new_with_label(label);
    // Swapped, so that the handler receives this object as its first argument instead of the
    // button.
    g_signal_connect_swapped(button, "clicked", clicked, this);
    gtk_container_add(GTK_CONTAINER(buttons_), button);
    gtk_widget_show(button);
    if (!first) first = button;
  }
  // The keyboard stays in the row rather than on a button that has gone.
  // (Without buttons: the list's row, which reads the row's texts.)
  if (had_focus && (first || gtk_widget_get_parent(row_)))
    gtk_widget_grab_focus(first ? first : gtk_widget_get_parent(row_));
}

double DownloadProgress::Speed(std::uint64_t received) {
  const auto now = Clock::now();
  // Old samples are dropped from the front, but two are kept so that there is still a span to
  // measure after a long pause. With samples at 0, 1, 2 and 3.5 seconds, the first goes and the
  // speed covers the last 2.5 seconds.
  samples_.emplace_back(now, received);
  while (samples_.size() > 2 && now - samples_.front().first > kSpeedSpan) samples_.pop_front();
  const double span = std::chrono::duration<double>(now - samples_.front().first).count();
  // Too short a span would give a wild figure, or a division by zero on the first sample.
  if (span < 0.5) return -1;
  return double(received - samples_.front().second) / span;
}

void DownloadProgress::Update(const Download& d) {
  // The pointer is cleared at the end, so later calls do nothing and the owner is told once.
  if (!download_) return;
  if (d.ended()) {
    // Cleared before the new look is built and the owner is told, so nothing called from here on
    // reaches for the ended download.
    download_ = nullptr;
    state_ = d.state();
    gtk_label_set_text(GTK_LABEL(state_label_), StateText(state_).c_str());
    if (state_ == Download::State::kCompleted)
      Completed(d.destination());
    else if (state_ == Download::State::kFailed)
      Failed(d.failure());
    else
      Cancelled();
    // Comes last, so the owner finds the row already in its final state.
    if (ended_) ended_(*this);
    return;
  }
  const std::uint64_t received = d.received_bytes(), expected = d.expected_bytes();
  // Measured before the rate limit below, so updates that are not drawn still add their samples.
  const double speed = Speed(received);
  const auto now = Clock::now();
  if (now - shown_text_at_ < kTextInterval) return;
  shown_text_at_ = now;
  // Without a known size the bar moves back and forth instead of filling.
  if (expected)
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_),
                                  std::min(1.0, double(received) / double(expected)));
  else
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar_));
  gtk_label_set_text(GTK_LABEL(amount_), AmountText(received, expected).c_str());
  gtk_label_set_text(GTK_LABEL(detail_), SpeedText(received, expected, speed).c_str());
}

void DownloadProgress::Completed(const std::string& path) {
  path_ = path;
  support::GChars base(g_path_get_basename(path.c_str()));
  // Read from the final path, so the row shows the name the file really has on disk.
  name_ = base.get();
  gtk_label_set_text(GTK_LABEL(name_label_), name_.c_str());
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), 1.0);
  GStatBuf info;
  // A file that can no longer be examined is shown with a size of zero.
  const std::uint64_t size = g_stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
  gtk_label_set_text(GTK_LABEL(amount_), ("共 " + Size(size)).c_str());
  gtk_label_set_text(GTK_LABEL(detail_), ("保存在：" + FolderOf(path)).c_str());
  gtk_widget_set_tooltip_text(detail_, path.c_str());
  gtk_widget_show(detail_);
  // The handlers read the stored path when clicked, as the download is no longer at hand by then.
  SetButtons({{"打开文件", G_CALLBACK(+[](DownloadProgress* self) {
                 OpenWithDefaultApplication(self->prompts_, self->Window(), FileUri(self->path_),
                                            "无法打开文件：\n" + self->path_);
               })},
              {"打开文件夹", G_CALLBACK(+[](DownloadProgress* self) {
                 const std::string folder = FolderOf(self->path_);
                 OpenWithDefaultApplication(self->prompts_, self->Window(), FileUri(folder),
                                            "无法打开文件夹：\n" + folder);
               })}});
}

void DownloadProgress::Failed(const std::string& failure) {
  failure_ = failure;
  gtk_widget_hide(bar_);
  gtk_label_set_text(GTK_LABEL(amount_), "");
  gtk_label_set_text(GTK_LABEL(detail_), failure.c_str());
  gtk_widget_set_tooltip_text(detail_, failure.c_str());
  // The whole of the cause, over as many lines as it takes.
  gtk_label_set_ellipsize(GTK_LABEL(detail_), PANGO_ELLIPSIZE_NONE);
  gtk_label_set_line_wrap(GTK_LABEL(detail_), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(detail_), PANGO_WRAP_WORD_CHAR);
  gtk_widget_show(detail_);
  // Nothing is left to cancel or open. If the cancel button had the focus, it passes to the widget
  // that holds the row.
  SetButtons({});
}

void DownloadProgress::Cancelled() {
  gtk_widget_hide(bar_);
  gtk_label_set_text(GTK_LABEL(amount_), "");
  // The line still carries the last speed, which would be misleading beside a cancelled state.
  gtk_widget_hide(detail_);
  SetButtons({});
}

}  // namespace browser
