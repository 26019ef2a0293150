// The user's session bus, shared by the tray, notifications and the file-manager request.
// Thread-safe; nullptr when there is no session bus (the callers then do without).
#pragma once

#include <gio/gio.h>

namespace sorvik {

GDBusConnection* sessionBus();

}  // namespace sorvik
