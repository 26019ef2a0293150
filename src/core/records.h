// The plain records that travel between the back end and the page, and that the data file
// stores. Field names and order are those of the JSON (see json_records.h for the keys).
// Plain values: copies are handed out, never references into stored state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"

namespace sorvik {

struct DayTotal {
  std::string Date;
  uint64_t Down = 0;
  uint64_t Up = 0;
  bool operator==(const DayTotal&) const = default;
};

struct HourBucket {
  uint64_t Down = 0;
  uint64_t Up = 0;
  bool operator==(const HourBucket&) const = default;
};

struct ConnInfo {
  std::string IP;
  std::string ISP;
  int64_t ASN = 0;
  std::string City;
  std::string Region;
  std::string Country;
  std::string Colo;
  bool operator==(const ConnInfo&) const = default;
};

struct SpeedTestResult {
  int64_t Timestamp = 0;
  double PingMs = 0;
  double JitterMs = 0;
  double DownMbps = 0;
  double UpMbps = 0;
  uint64_t DataUsed = 0;
  ConnInfo Conn;
  bool operator==(const SpeedTestResult&) const = default;
};

// Root of the data file.
struct persisted {
  std::map<std::string, DayTotal> History;
  std::map<std::string, std::vector<HourBucket>> Hourly;
  Settings settings;
  std::vector<SpeedTestResult> SpeedTests;  // oldest first; written as null when empty
  bool operator==(const persisted&) const = default;
};

struct LatencyStat {
  double Last = 0;
  double Avg = 0;
  double Min = 0;
  double Jitter = 0;
  double Loss = 0;
  std::vector<double> Samples;
  std::string Host;
};

struct IfaceRate {
  std::string Name;
  double DownBps = 0;
  double UpBps = 0;
  uint64_t TotalRecv = 0;
  uint64_t TotalSent = 0;
  bool Counted = false;
};

struct LiveSample {
  int64_t Timestamp = 0;
  double DownloadBps = 0;
  double UploadBps = 0;
  uint64_t TotalDown = 0;
  uint64_t TotalUp = 0;
  uint64_t SessionDown = 0;
  uint64_t SessionUp = 0;
  int64_t SessionStart = 0;
  double PeakDown = 0;
  double PeakUp = 0;
  LatencyStat Latency;
  std::vector<IfaceRate> Interfaces;
};

struct InterfaceInfo {
  std::string Name;
  std::string Description;
  std::string MAC;
  int64_t MTU = -1;
  bool Up = false;
  bool Loopback = false;
  bool Virtual = false;
  bool Counted = false;
  std::vector<std::string> IPv4;
  std::vector<std::string> IPv6;
};

struct HourDay {
  std::string Date;
  std::optional<std::vector<HourBucket>> Hours;  // null when the day was not recorded
};

struct MonthTotal {
  std::string Month;
  uint64_t Down = 0;
  uint64_t Up = 0;
  int64_t Days = 0;
};

struct cycleInfo {
  std::string Key;
  std::string Start;
  std::string End;
  uint64_t Down = 0;
  uint64_t Up = 0;
  double CapBytes = 0;
  double Pct = 0;
  int64_t DaysElapsed = 0;
  int64_t DaysTotal = 0;
  double Projected = 0;
  double DailyBudget = 0;
};

struct Summary {
  DayTotal Today;
  DayTotal Yesterday;
  DayTotal YestSoFar;
  DayTotal Week;
  DayTotal PrevWeek;
  DayTotal AllTime;
  std::string FirstDate;
  int64_t TrackedDays = 0;
  double Avg30 = 0;
  DayTotal BusiestDay;
  cycleInfo Cycle;
};

struct AppUsage {
  std::string ID;
  std::string Name;
  std::string Path;
  std::string Icon;
  uint64_t Down = 0;
  uint64_t Up = 0;
  int64_t Networks = 0;
  bool IsSystem = false;
  bool IsPackaged = false;
  std::string Description;
};

struct NetworkUsage {
  std::string Name;
  uint64_t Down = 0;
  uint64_t Up = 0;
  int64_t Apps = 0;
  bool Current = false;
};

struct AppsReport {
  std::string Range;
  int64_t From = 0;
  int64_t To = 0;
  std::string Network;
  std::vector<AppUsage> Apps;
  std::vector<NetworkUsage> Networks;
  std::string Current;
};

struct stProgress {
  std::string Phase;
  double Progress = 0;
  double Mbps = 0;
  double PingMs = 0;
  double JitterMs = 0;
  std::vector<double> Samples;  // key left out when empty
};

struct UpdateStatus {
  std::string Current;
  std::string Latest;
  bool Force = false;
  std::string URL;
  std::string Message;
  bool Outdated = false;
};

// Payload of "cap-alert".
struct CapAlert {
  std::string level;  // "warn" or "reached"
  cycleInfo cycle;
};

}  // namespace sorvik
