// System notifications through org.freedesktop.Notifications. `notifyDesktop` returns at once:
// the call is asynchronous with a time limit of a few seconds, so a missing or silent
// notification daemon never holds up anyone; failures are ignored. Call on the UI thread.
#pragma once

#include <string>

namespace sorvik {

// True when a session bus exists (notifications can then be sent).
bool initDesktopNotifications();
void notifyDesktop(const std::string& title, const std::string& body);

}  // namespace sorvik
