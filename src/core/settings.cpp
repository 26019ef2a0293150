#include "core/settings.h"

namespace sorvik {

void applyDefaults(Settings& s) {
  if (!s.StartupDefaulted) {
    // A first run (or a file from before this key existed) starts at sign-in, hidden.
    s.LaunchAtStartup = true;
    s.StartMinimized = true;
    s.StartupDefaulted = true;
  }
  if (s.CapWarnPct < 1 || s.CapWarnPct > 99) s.CapWarnPct = 80;
  if (s.CycleStartDay < 1 || s.CycleStartDay > 28) s.CycleStartDay = 1;
  if (s.Units != "bits") s.Units = "bytes";
  if (s.LatencyHost.empty()) s.LatencyHost = kDefaultLatencyHost;
  if (s.Theme != "light" && s.Theme != "system") s.Theme = "dark";
  if (s.Accent.empty()) s.Accent = "aurora";
}

}  // namespace sorvik
