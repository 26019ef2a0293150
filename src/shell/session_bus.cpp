/*
 * Connects to the session bus once per process and returns the same connection, or nullptr, to
 * every caller.
 */
#include "shell/session_bus.h"

#include <cstdlib>
#include <mutex>
#include <string>

namespace sorvik {

GDBusConnection* sessionBus() {
  static std::once_flag once;
  static GDBusConnection* bus = nullptr;
  std::call_once(once, [] {
    // Without an address GLib would try to auto-launch a bus that outlives the program.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') {
      const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      // Without an address the connection is attempted only when XDG_RUNTIME_DIR/bus exists;
      // otherwise bus stays nullptr for good, since call_once does not run again.
      if (runtime == nullptr) return;
      const std::string path = std::string(runtime) + "/bus";
      if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return;
    }
    GError* error = nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    // Stops the process from exiting when the connection closes.
    if (bus != nullptr) g_dbus_connection_set_exit_on_close(bus, FALSE);
  });
  return bus;
}

}  // namespace sorvik
