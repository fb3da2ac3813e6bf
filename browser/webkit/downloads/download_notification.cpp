/*
 * Tells the user on the desktop that a download has ended, and marks the main window as wanting
 * attention. The message travels through two asynchronous steps, getting the session bus and then
 * calling the notification service, with one heap object carrying the text and the shared counter
 * between them. The counter goes up before the first step and comes down where the chain ends, so
 * a caller can run the main loop until it is zero before exiting.
 */
#include "browser/downloads/download_notification.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>

#include "support/gobject_ref.h"

namespace browser {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// How long the service may take to answer: the program waits for it at exit.
constexpr int kCallTimeoutMs = 5000;

// The first line of a failure's words: the cause, without the engine's detail.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Owned by one callback at a time: released as the user data of an asynchronous call and taken
// back when that call finishes.
struct Sending {
  NotificationsInFlight in_flight;
  NotificationText text;
};

void Send(GDBusConnection* bus, std::unique_ptr<Sending> sending) {
  const NotificationText& text = sending->text;
  const gchar* application = g_get_application_name();
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("velmaro"));
  g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string("transfer.complete"));
  // A reply, an error or the timeout all lead to the callback, so the count cannot stay raised for
  // good. The 0 replaces no earlier notification, and -1 leaves the display time to the service.
  g_dbus_connection_call(
      bus, kService, kPath, kService, "Notify",
      g_variant_new("(susssasa{sv}i)", application ? application : "", 0u, "velmaro",
                    text.summary.c_str(), text.body.c_str(), nullptr, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
      +[](GObject* bus, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Sending> sending(static_cast<Sending*>(data));
        --*sending->in_flight;
        support::GErrorPtr error;
        GVariant* reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, error.out());
        if (reply)
          g_variant_unref(reply);
        else
          g_message("the desktop's notification service did not take a download's end: %s",
                    error.message());
      },
      sending.release());
}

}  // namespace

bool UserIsAway(GtkWindow* main_window, GtkWindow* downloads_window) {
  if (!main_window || !gtk_widget_get_visible(GTK_WIDGET(main_window))) return true;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(main_window));
  // A window that was never realized has no GdkWindow yet, hence the null check.
  if (surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED)) return true;
  return !gtk_window_is_active(main_window) &&
         !(downloads_window && gtk_window_is_active(downloads_window));
}

NotificationText DownloadEndedText(bool completed, const std::string& name,
                                   const std::string& failure) {
  if (completed) return {"下载完成", name};
  // Disk failures put the cause on the first line and the advice on the next, so the notification
  // shows the cause alone.
  const std::string cause = FirstLine(failure);
  return {"下载失败", cause.empty() ? name : name + "\n" + cause};
}

void NotifyDownloadEnded(const NotificationsInFlight& in_flight, GtkWindow* main_window,
                         const NotificationText& text) {
  // Raised before the call, so that a program about to exit already sees this notification as
  // pending.
  ++*in_flight;
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Sending> sending(static_cast<Sending*>(data));
        support::GErrorPtr error;
        auto bus = support::GRef<GDBusConnection>::Adopt(g_bus_get_finish(result, error.out()));
        if (!bus) {
          // Without a bus the chain ends here and Send's callback will not run, so the count is
          // lowered here.
          --*sending->in_flight;
          g_message("no session bus to tell a download's end on: %s", error.message());
          return;
        }
        Send(bus.get(), std::move(sending));
      },
      new Sending{in_flight, text});
  if (!main_window || !gtk_widget_get_visible(GTK_WIDGET(main_window))) return;
  gtk_window_set_urgency_hint(main_window, TRUE);
  // Until the user comes back to the window.
  if (g_object_get_data(G_OBJECT(main_window), "velmaro-urgent-until-active")) return;
  // The handler below stays connected, so the mark keeps later downloads from adding another; they
  // just raise the hint again.
  g_object_set_data(G_OBJECT(main_window), "velmaro-urgent-until-active", GINT_TO_POINTER(1));
  g_signal_connect(main_window, "notify::is-active",
                   G_CALLBACK(+[](GtkWindow* window, GParamSpec*, gpointer) {
                     if (gtk_window_is_active(window)) gtk_window_set_urgency_hint(window, FALSE);
                   }),
                   nullptr);
}

}  // namespace browser
