// Erasing the usage history. Settings, speed-test results and the name cache stay.
#include "core/app.h"

namespace sorvik {

Status App::ResetHistory() {
  {
    MutexLock lock(mu);
    data.History.clear();
    data.Hourly.clear();
    // A cycle whose alerts were raised before the reset may raise them again.
    data.settings.CapAlertShown.clear();
    data.settings.CapWarnShown.clear();
  }
  resetSession();
  save();
  return Status::ok();
}

}  // namespace sorvik
