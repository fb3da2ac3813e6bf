// Telling a download's end to a user who is not looking: a desktop
// notification (the freedesktop notification service on the session bus)
// and the main window's urgency hint, until that window is active again.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

typedef struct _GtkWindow GtkWindow;

namespace browser {

// Whether the user is away from the program: the main window minimised,
// closed, or neither it nor the downloads window active.
bool UserIsAway(GtkWindow* main_window, GtkWindow* downloads_window);

// The notification's title and text for a download that ended: complete
// (下载完成 and the file's name) or failed (下载失败, the name and its cause).
struct NotificationText {
  std::string summary, body;
};
NotificationText DownloadEndedText(bool completed, const std::string& name,
                                   const std::string& failure);

// Notifications sent and not yet answered: the program waits for them
// before it ends (the last download's, after the main window closed). One
// count per engine, shared with each call, which may be answered after the
// engine has gone.
using NotificationsInFlight = std::shared_ptr<std::size_t>;

// Sends the notification (without waiting on the service; a failure to
// reach it is logged), counted in `in_flight` until answered, and sets the
// urgency hint of `main_window` (null: closed) until it is active again.
void NotifyDownloadEnded(const NotificationsInFlight& in_flight, GtkWindow* main_window,
                         const NotificationText& text);

}  // namespace browser
