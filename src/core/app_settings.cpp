// Reading and changing the user's settings.
#include "core/app.h"

namespace sorvik {

Settings App::GetSettings() {
  MutexLock lock(mu);
  return data.settings;
}

Status App::SaveSettings(Settings incoming) {
  applyDefaults(incoming);
  Settings old;
  {
    MutexLock lock(mu);
    old = data.settings;
    // The page never decides these: alert markers belong to the cap check, geometry to the window.
    incoming.CapAlertShown = old.CapAlertShown;
    incoming.CapWarnShown = old.CapWarnShown;
    incoming.WindowW = old.WindowW;
    incoming.WindowH = old.WindowH;
    incoming.WindowMax = old.WindowMax;
    incoming.StartupDefaulted = true;
    if (incoming.MonthlyCapGB != old.MonthlyCapGB || incoming.CycleStartDay != old.CycleStartDay ||
        incoming.CapWarnPct != old.CapWarnPct) {
      incoming.CapAlertShown.clear();  // a new cap re-arms both alerts in this cycle
      incoming.CapWarnShown.clear();
    }
    data.settings = incoming;
  }
  save();
  if (!IsCompact()) {
    if (Shell* shell = ctx()) shell->setAlwaysOnTop(incoming.AlwaysOnTop);
  }
  if (incoming.LatencyHost != old.LatencyHost) lat.reset();
  if (incoming.LaunchAtStartup != old.LaunchAtStartup && env_.autostart) {
    Status st = env_.autostart->setEnabled(incoming.LaunchAtStartup);
    if (!st.isOk()) return Status::fail("couldn't update Windows startup entry: " + *st.error);
  }
  return Status::ok();
}

}  // namespace sorvik
