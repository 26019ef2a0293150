// JSON form of every record: writers (shared by the data file and the bridge) and readers.
// Readers come in two strictnesses: the data file is read leniently (a member of the wrong type
// is left empty and the rest is still read); arguments from the page are read strictly (a member
// of the wrong type fails the call). A missing member always gets the field's zero value.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/json_writer.h"
#include "core/records.h"

namespace sorvik {

void writeJson(JsonWriter& w, const DayTotal& v);
void writeJson(JsonWriter& w, const HourBucket& v);
void writeJson(JsonWriter& w, const Settings& v);
void writeJson(JsonWriter& w, const ConnInfo& v);
void writeJson(JsonWriter& w, const SpeedTestResult& v);
void writeJson(JsonWriter& w, const persisted& v);
void writeJson(JsonWriter& w, const LatencyStat& v);
void writeJson(JsonWriter& w, const IfaceRate& v);
void writeJson(JsonWriter& w, const LiveSample& v);
void writeJson(JsonWriter& w, const InterfaceInfo& v);
void writeJson(JsonWriter& w, const HourDay& v);
void writeJson(JsonWriter& w, const MonthTotal& v);
void writeJson(JsonWriter& w, const cycleInfo& v);
void writeJson(JsonWriter& w, const Summary& v);
void writeJson(JsonWriter& w, const AppUsage& v);
void writeJson(JsonWriter& w, const NetworkUsage& v);
void writeJson(JsonWriter& w, const AppsReport& v);
void writeJson(JsonWriter& w, const stProgress& v);
void writeJson(JsonWriter& w, const UpdateStatus& v);
void writeJson(JsonWriter& w, const CapAlert& v);
void writeJson(JsonWriter& w, const std::string& v);
void writeJson(JsonWriter& w, bool v);
void writeJson(JsonWriter& w, double v);

template <class T>
void writeJson(JsonWriter& w, const std::vector<T>& list) {
  w.beginArray();
  for (const auto& item : list) writeJson(w, item);
  w.endArray();
}

// Compact JSON text of a value.
template <class T>
std::string toJson(const T& v) {
  JsonWriter w;
  writeJson(w, v);
  return w.take();
}

enum class Strictness { kLenient, kStrict };

// Each reader fills `out` from `j` and returns false when some member had the wrong type
// (in lenient mode that member is simply left empty).
bool readJson(const nlohmann::json& j, Settings& out, Strictness mode);
bool readJson(const nlohmann::json& j, persisted& out, Strictness mode);
bool readJson(const nlohmann::json& j, SpeedTestResult& out, Strictness mode);

}  // namespace sorvik
