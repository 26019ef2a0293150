/*
 * Serialises the app's records through JsonWriter and reads stored data back from nlohmann::json.
 * Each record writer opens an object, writes its members in a fixed order through the kv
 * overloads, nests other records through the matching writeJson and closes the object. Lists go
 * through writeList. The readers build on MemberReader, which skips missing or null members and
 * notes a wrong type in a flag without stopping. The readJson for persisted drives the load of
 * history, hourly, settings and speed tests.
 */
#include "core/json_records.h"

#include <cmath>

namespace sorvik {
namespace {

using nlohmann::json;

// Each kv overload picks the JsonWriter value form by the field's type. It writes the key first
// and returns the writer so that calls can chain.
JsonWriter& kv(JsonWriter& w, std::string_view k, const std::string& v) {
  return w.key(k).value(std::string_view(v));
}
JsonWriter& kv(JsonWriter& w, std::string_view k, uint64_t v) { return w.key(k).value(v); }
JsonWriter& kv(JsonWriter& w, std::string_view k, int64_t v) { return w.key(k).value(v); }
JsonWriter& kv(JsonWriter& w, std::string_view k, double v) { return w.key(k).value(v); }
JsonWriter& kv(JsonWriter& w, std::string_view k, bool v) { return w.key(k).value(v); }

// Writes the key, then the whole vector through the vector form of writeJson, which handles each
// element with its own overload.
template <class T>
void writeList(JsonWriter& w, std::string_view k, const std::vector<T>& list) {
  w.key(k);
  writeJson(w, list);
}

}  // namespace

// These scalar forms serve as list elements, for example the ipv4 and ipv6 string lists.
void writeJson(JsonWriter& w, const std::string& v) { w.value(std::string_view(v)); }
void writeJson(JsonWriter& w, bool v) { w.value(v); }
void writeJson(JsonWriter& w, double v) { w.value(v); }

void writeJson(JsonWriter& w, const DayTotal& v) {
  w.beginObject();
  kv(w, "date", v.Date);
  kv(w, "down", v.Down);
  kv(w, "up", v.Up);
  w.endObject();
}

void writeJson(JsonWriter& w, const HourBucket& v) {
  w.beginObject();
  kv(w, "down", v.Down);
  kv(w, "up", v.Up);
  w.endObject();
}

// The key names must match readJson for Settings below; note that "capAlertShownMonth" differs
// from the field name CapAlertShown. Window width, height and the maximised flag are written only
// when set, so a never-sized window leaves them out.
void writeJson(JsonWriter& w, const Settings& v) {
  w.beginObject();
  kv(w, "monthlyCapGB", v.MonthlyCapGB);
  kv(w, "capWarnPct", v.CapWarnPct);
  kv(w, "cycleStartDay", v.CycleStartDay);
  kv(w, "alwaysOnTop", v.AlwaysOnTop);
  kv(w, "capAlertShownMonth", v.CapAlertShown);
  kv(w, "capWarnShown", v.CapWarnShown);
  kv(w, "units", v.Units);
  kv(w, "interface", v.Interface);
  kv(w, "latencyHost", v.LatencyHost);
  kv(w, "muteNotifications", v.MuteNotifications);
  kv(w, "launchAtStartup", v.LaunchAtStartup);
  kv(w, "startMinimized", v.StartMinimized);
  kv(w, "startupDefaulted", v.StartupDefaulted);
  kv(w, "theme", v.Theme);
  kv(w, "accent", v.Accent);
  if (v.WindowW != 0) kv(w, "windowW", v.WindowW);
  if (v.WindowH != 0) kv(w, "windowH", v.WindowH);
  if (v.WindowMax) kv(w, "windowMax", v.WindowMax);
  w.endObject();
}

void writeJson(JsonWriter& w, const ConnInfo& v) {
  w.beginObject();
  kv(w, "ip", v.IP);
  kv(w, "isp", v.ISP);
  kv(w, "asn", v.ASN);
  kv(w, "city", v.City);
  kv(w, "region", v.Region);
  kv(w, "country", v.Country);
  kv(w, "colo", v.Colo);
  w.endObject();
}

void writeJson(JsonWriter& w, const SpeedTestResult& v) {
  w.beginObject();
  kv(w, "timestamp", v.Timestamp);
  kv(w, "pingMs", v.PingMs);
  kv(w, "jitterMs", v.JitterMs);
  kv(w, "downMbps", v.DownMbps);
  kv(w, "upMbps", v.UpMbps);
  kv(w, "dataUsed", v.DataUsed);
  w.key("conn");
  writeJson(w, v.Conn);
  w.endObject();
}

// History and hourly are written as objects keyed by date, in the maps' ascending key order. An
// empty speed-test list is written as null, which the reader treats like a missing member.
void writeJson(JsonWriter& w, const persisted& v) {
  w.beginObject();
  w.key("history").beginObject();
  for (const auto& [day, total] : v.History) {
    w.key(day);
    writeJson(w, total);
  }
  w.endObject();
  w.key("hourly").beginObject();
  for (const auto& [day, buckets] : v.Hourly) {
    w.key(day);
    writeJson(w, buckets);
  }
  w.endObject();
  w.key("settings");
  writeJson(w, v.settings);
  w.key("speedTests");
  if (v.SpeedTests.empty()) {
    w.null();
  } else {
    writeJson(w, v.SpeedTests);
  }
  w.endObject();
}

void writeJson(JsonWriter& w, const LatencyStat& v) {
  w.beginObject();
  kv(w, "last", v.Last);
  kv(w, "avg", v.Avg);
  kv(w, "min", v.Min);
  kv(w, "jitter", v.Jitter);
  kv(w, "loss", v.Loss);
  writeList(w, "samples", v.Samples);
  kv(w, "host", v.Host);
  w.endObject();
}

void writeJson(JsonWriter& w, const IfaceRate& v) {
  w.beginObject();
  kv(w, "name", v.Name);
  kv(w, "downBps", v.DownBps);
  kv(w, "upBps", v.UpBps);
  kv(w, "totalRecv", v.TotalRecv);
  kv(w, "totalSent", v.TotalSent);
  kv(w, "counted", v.Counted);
  w.endObject();
}

void writeJson(JsonWriter& w, const LiveSample& v) {
  w.beginObject();
  kv(w, "timestamp", v.Timestamp);
  kv(w, "downloadBps", v.DownloadBps);
  kv(w, "uploadBps", v.UploadBps);
  kv(w, "totalDown", v.TotalDown);
  kv(w, "totalUp", v.TotalUp);
  kv(w, "sessionDown", v.SessionDown);
  kv(w, "sessionUp", v.SessionUp);
  kv(w, "sessionStart", v.SessionStart);
  kv(w, "peakDown", v.PeakDown);
  kv(w, "peakUp", v.PeakUp);
  w.key("latency");
  writeJson(w, v.Latency);
  writeList(w, "interfaces", v.Interfaces);
  w.endObject();
}

void writeJson(JsonWriter& w, const InterfaceInfo& v) {
  w.beginObject();
  kv(w, "name", v.Name);
  kv(w, "description", v.Description);
  kv(w, "mac", v.MAC);
  kv(w, "mtu", v.MTU);
  kv(w, "up", v.Up);
  kv(w, "loopback", v.Loopback);
  kv(w, "virtual", v.Virtual);
  kv(w, "counted", v.Counted);
  writeList(w, "ipv4", v.IPv4);
  writeList(w, "ipv6", v.IPv6);
  w.endObject();
}

// A day with no stored hours is written as "hours":null, distinct from a list of 24 zero buckets.
void writeJson(JsonWriter& w, const HourDay& v) {
  w.beginObject();
  kv(w, "date", v.Date);
  w.key("hours");
  if (v.Hours) {
    writeJson(w, *v.Hours);
  } else {
    w.null();
  }
  w.endObject();
}

void writeJson(JsonWriter& w, const MonthTotal& v) {
  w.beginObject();
  kv(w, "month", v.Month);
  kv(w, "down", v.Down);
  kv(w, "up", v.Up);
  kv(w, "days", v.Days);
  w.endObject();
}

void writeJson(JsonWriter& w, const cycleInfo& v) {
  w.beginObject();
  kv(w, "key", v.Key);
  kv(w, "start", v.Start);
  kv(w, "end", v.End);
  kv(w, "down", v.Down);
  kv(w, "up", v.Up);
  kv(w, "capBytes", v.CapBytes);
  kv(w, "pct", v.Pct);
  kv(w, "daysElapsed", v.DaysElapsed);
  kv(w, "daysTotal", v.DaysTotal);
  kv(w, "projected", v.Projected);
  kv(w, "dailyBudget", v.DailyBudget);
  w.endObject();
}

// The six day totals are written in the table's order, each under its table key.
void writeJson(JsonWriter& w, const Summary& v) {
  w.beginObject();
  const std::pair<const char*, const DayTotal*> days[] = {
      {"today", &v.Today},  {"yesterday", &v.Yesterday}, {"yestSoFar", &v.YestSoFar},
      {"week", &v.Week},    {"prevWeek", &v.PrevWeek},   {"allTime", &v.AllTime}};
  for (const auto& [k, d] : days) {
    w.key(k);
    writeJson(w, *d);
  }
  kv(w, "firstDate", v.FirstDate);
  kv(w, "trackedDays", v.TrackedDays);
  kv(w, "avg30", v.Avg30);
  w.key("busiestDay");
  writeJson(w, v.BusiestDay);
  w.key("cycle");
  writeJson(w, v.Cycle);
  w.endObject();
}

void writeJson(JsonWriter& w, const AppUsage& v) {
  w.beginObject();
  kv(w, "id", v.ID);
  kv(w, "name", v.Name);
  kv(w, "path", v.Path);
  kv(w, "icon", v.Icon);
  kv(w, "down", v.Down);
  kv(w, "up", v.Up);
  kv(w, "networks", v.Networks);
  kv(w, "isSystem", v.IsSystem);
  kv(w, "isPackaged", v.IsPackaged);
  kv(w, "description", v.Description);
  w.endObject();
}

void writeJson(JsonWriter& w, const NetworkUsage& v) {
  w.beginObject();
  kv(w, "name", v.Name);
  kv(w, "down", v.Down);
  kv(w, "up", v.Up);
  kv(w, "apps", v.Apps);
  kv(w, "current", v.Current);
  w.endObject();
}

void writeJson(JsonWriter& w, const AppsReport& v) {
  w.beginObject();
  kv(w, "range", v.Range);
  kv(w, "from", v.From);
  kv(w, "to", v.To);
  kv(w, "network", v.Network);
  writeList(w, "apps", v.Apps);
  writeList(w, "networks", v.Networks);
  kv(w, "current", v.Current);
  w.endObject();
}

// Samples are left out entirely when empty rather than written as an empty list.
void writeJson(JsonWriter& w, const stProgress& v) {
  w.beginObject();
  kv(w, "phase", v.Phase);
  kv(w, "progress", v.Progress);
  kv(w, "mbps", v.Mbps);
  kv(w, "pingMs", v.PingMs);
  kv(w, "jitterMs", v.JitterMs);
  if (!v.Samples.empty()) writeList(w, "samples", v.Samples);
  w.endObject();
}

void writeJson(JsonWriter& w, const UpdateStatus& v) {
  w.beginObject();
  kv(w, "current", v.Current);
  kv(w, "latest", v.Latest);
  kv(w, "force", v.Force);
  kv(w, "url", v.URL);
  kv(w, "message", v.Message);
  kv(w, "outdated", v.Outdated);
  w.endObject();
}

void writeJson(JsonWriter& w, const CapAlert& v) {
  w.beginObject();
  kv(w, "level", v.level);
  w.key("cycle");
  writeJson(w, v.cycle);
  w.endObject();
}

// ---- Readers ---------------------------------------------------------------------------------

namespace {

// Reads one member; a missing or null member leaves the zero value and is not an error.
class MemberReader {
 public:
  MemberReader(const json& obj, Strictness) : obj_(obj) {}

  template <class T>
  void read(const char* key, T& out) {
    // Callers check for an object first. For anything else nothing is read and ok stays true.
    if (!obj_.is_object()) return;
    auto it = obj_.find(key);
    if (it == obj_.end() || it->is_null()) return;
    // A wrong type clears ok, but the remaining members are still read, so one bad field does not
    // stop the rest from loading.
    if (!convert(*it, out)) ok_ = false;
  }
  bool ok() const { return ok_; }

  static bool convert(const json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get_ref<const std::string&>();
    return true;
  }
  static bool convert(const json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
  }
  static bool convert(const json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
  }
  // nlohmann::json holds non-negative parsed integers as unsigned, so an integer reaching the next
  // check is negative. The float bound is the largest double below 2^64, which converts to
  // uint64_t without overflow.
  static bool convert(const json& v, uint64_t& out) {
    if (v.is_number_unsigned()) {
      out = v.get<uint64_t>();
      return true;
    }
    if (v.is_number_integer()) return false;  // negative
    return integralFloat(v, out, 0.0, 18446744073709549568.0);
  }
  // Signed integers pass through unchanged. An unsigned one is taken only up to INT64_MAX, so
  // 9223372036854775808 fails. The float bounds are exactly -2^63 and the largest double below
  // 2^63.
  static bool convert(const json& v, int64_t& out) {
    if (v.is_number_integer() && !v.is_number_unsigned()) {
      out = v.get<int64_t>();
      return true;
    }
    if (v.is_number_unsigned()) {
      const uint64_t u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(INT64_MAX)) return false;
      out = static_cast<int64_t>(u);
      return true;
    }
    return integralFloat(v, out, -9223372036854775808.0, 9223372036854774784.0);
  }

 private:
  // A page's JavaScript has no integer type; a float with no fraction is accepted as an integer.
  template <class I>
  static bool integralFloat(const json& v, I& out, double lo, double hi) {
    // 3.0 gives 3, while 2.5, NaN, infinities and out-of-range values fail and leave out
    // unchanged.
    if (!v.is_number_float()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return false;
    out = static_cast<I>(d);
    return true;
  }

  const json& obj_;
  bool ok_ = true;
};

// A null record counts as valid and leaves out as it was; any other non-object fails.
bool readDayTotal(const json& j, DayTotal& out, Strictness mode) {
  if (!j.is_object()) return j.is_null();
  MemberReader r(j, mode);
  r.read("date", out.Date);
  r.read("down", out.Down);
  r.read("up", out.Up);
  return r.ok();
}

bool readHourBucket(const json& j, HourBucket& out, Strictness mode) {
  if (!j.is_object()) return j.is_null();
  MemberReader r(j, mode);
  r.read("down", out.Down);
  r.read("up", out.Up);
  return r.ok();
}

bool readConnInfo(const json& j, ConnInfo& out, Strictness mode) {
  if (!j.is_object()) return j.is_null();
  MemberReader r(j, mode);
  r.read("ip", out.IP);
  r.read("isp", out.ISP);
  r.read("asn", out.ASN);
  r.read("city", out.City);
  r.read("region", out.Region);
  r.read("country", out.Country);
  r.read("colo", out.Colo);
  return r.ok();
}

// Every key gets an entry even when its value fails to read. Placing the call before "&& ok" keeps
// later entries reading after a failure, since the left operand is always evaluated.
bool readHistory(const json& j, std::map<std::string, DayTotal>& out, Strictness mode) {
  if (j.is_null()) return true;
  if (!j.is_object()) return false;
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    DayTotal d;
    ok = readDayTotal(it.value(), d, mode) && ok;
    out[it.key()] = std::move(d);
  }
  return ok;
}

// Each day's vector takes the array's length rather than 24; the queries trim or pad to 24 later.
// A null day becomes an empty vector. A day that is neither an array nor null also becomes empty,
// but it marks the load as failed.
bool readHourly(const json& j, std::map<std::string, std::vector<HourBucket>>& out,
                Strictness mode) {
  if (j.is_null()) return true;
  if (!j.is_object()) return false;
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::vector<HourBucket> buckets;
    if (it.value().is_array()) {
      buckets.resize(it.value().size());
      for (size_t i = 0; i < buckets.size(); ++i) {
        ok = readHourBucket(it.value()[i], buckets[i], mode) && ok;
      }
    } else if (!it.value().is_null()) {
      ok = false;
    }
    out[it.key()] = std::move(buckets);
  }
  return ok;
}

}  // namespace

// Keys mirror the writer above, including "capAlertShownMonth" for CapAlertShown.
bool readJson(const json& j, Settings& out, Strictness mode) {
  if (!j.is_object()) return j.is_null();
  MemberReader r(j, mode);
  r.read("monthlyCapGB", out.MonthlyCapGB);
  r.read("capWarnPct", out.CapWarnPct);
  r.read("cycleStartDay", out.CycleStartDay);
  r.read("alwaysOnTop", out.AlwaysOnTop);
  r.read("capAlertShownMonth", out.CapAlertShown);
  r.read("capWarnShown", out.CapWarnShown);
  r.read("units", out.Units);
  r.read("interface", out.Interface);
  r.read("latencyHost", out.LatencyHost);
  r.read("muteNotifications", out.MuteNotifications);
  r.read("launchAtStartup", out.LaunchAtStartup);
  r.read("startMinimized", out.StartMinimized);
  r.read("startupDefaulted", out.StartupDefaulted);
  r.read("theme", out.Theme);
  r.read("accent", out.Accent);
  r.read("windowW", out.WindowW);
  r.read("windowH", out.WindowH);
  r.read("windowMax", out.WindowMax);
  return r.ok();
}

bool readJson(const json& j, SpeedTestResult& out, Strictness mode) {
  if (!j.is_object()) return j.is_null();
  MemberReader r(j, mode);
  r.read("timestamp", out.Timestamp);
  r.read("pingMs", out.PingMs);
  r.read("jitterMs", out.JitterMs);
  r.read("downMbps", out.DownMbps);
  r.read("upMbps", out.UpMbps);
  r.read("dataUsed", out.DataUsed);
  bool ok = r.ok();
  // conn is read only when present. A null conn is accepted by readConnInfo and leaves Conn as it
  // was.
  if (auto it = j.find("conn"); it != j.end()) ok = readConnInfo(*it, out.Conn, mode) && ok;
  return ok;
}

// Only a non-object top level fails at once. Each section is optional and read on its own, so a
// bad section still lets the others load. Map entries overwrite keys already in out, while speed
// tests are appended after any that out already holds.
bool readJson(const json& j, persisted& out, Strictness mode) {
  if (!j.is_object()) return false;
  bool ok = true;
  if (auto it = j.find("history"); it != j.end()) ok = readHistory(*it, out.History, mode) && ok;
  if (auto it = j.find("hourly"); it != j.end()) ok = readHourly(*it, out.Hourly, mode) && ok;
  if (auto it = j.find("settings"); it != j.end()) ok = readJson(*it, out.settings, mode) && ok;
  // Each array item is kept in file order even if it failed to read.
  if (auto it = j.find("speedTests"); it != j.end() && !it->is_null()) {
    if (it->is_array()) {
      for (const auto& item : *it) {
        SpeedTestResult s;
        ok = readJson(item, s, mode) && ok;
        out.SpeedTests.push_back(std::move(s));
      }
    } else {
      ok = false;
    }
  }
  return ok;
}

}  // namespace sorvik
