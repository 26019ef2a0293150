// The user's settings record and its normalisation. A plain value: everybody works on a copy.
#pragma once

#include <cstdint>
#include <string>

namespace sorvik {

inline constexpr char kDefaultLatencyHost[] = "1.1.1.1:443";

struct Settings {
  double MonthlyCapGB = 0;
  int64_t CapWarnPct = 0;
  int64_t CycleStartDay = 0;
  bool AlwaysOnTop = false;
  std::string CapAlertShown;  // JSON key capAlertShownMonth; holds a cycle key
  std::string CapWarnShown;
  std::string Units;
  std::string Interface;
  std::string LatencyHost;
  bool MuteNotifications = false;
  bool LaunchAtStartup = false;
  bool StartMinimized = false;
  bool StartupDefaulted = false;
  std::string Theme;
  std::string Accent;
  int64_t WindowW = 0;  // left out of the JSON when 0
  int64_t WindowH = 0;  // left out of the JSON when 0
  bool WindowMax = false;  // left out of the JSON when false

  bool operator==(const Settings&) const = default;
};

// Normalises the record in place; invalid values are replaced, never rejected.
void applyDefaults(Settings& s);

}  // namespace sorvik
