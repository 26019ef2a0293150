/*
 * Sends desktop notifications as asynchronous Notify calls on the shared session bus, doing
 * nothing when there is none; the reply is only released, never examined.
 */
#include "shell/notifications_linux.h"

#include <gio/gio.h>

#include "core/app.h"
#include "shell/session_bus.h"

namespace sorvik {

namespace {
constexpr int kNotifyTimeoutMs = 4000;
// Passed as Notify's expire timeout, leaving the display time to the notification server.
constexpr int kExpireDefault = -1;

// Finishes the call only to free the reply and the error; a failed or timed-out call has no other
// effect.
void notifyAnswered(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply != nullptr) g_variant_unref(reply);
  if (error != nullptr) g_error_free(error);
}
}  // namespace

bool initDesktopNotifications() { return sessionBus() != nullptr; }

void notifyDesktop(const std::string& title, const std::string& body) {
  GDBusConnection* bus = sessionBus();
  if (bus == nullptr) return;
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string("sorvik-bandwidth-meter"));
  // Notify's arguments in order: application name, replaces-id 0 for a new notification, no icon,
  // summary, body, an empty action list and the hints.
  GVariant* args = g_variant_new("(susssasa{sv}i)", kAppTitle, 0u, "", title.c_str(), body.c_str(),
                                 nullptr, &hints, kExpireDefault);
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify", args, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMs, nullptr, notifyAnswered,
                         nullptr);
}

}  // namespace sorvik
