/*
 * Turns a page call, given as an operation name and a JSON argument list, into a call on App and
 * its outcome. invokeOperation looks the name up in the static table, parses the argument text,
 * and checks the list's length against the entry's arity. It then runs the entry's lambda, which
 * pulls each argument out through arg<T> and the decode overloads. The App result is wrapped by
 * fromStatus, fromValue or fromResult. A wrong argument type is thrown as BadArgument from inside
 * the lambda and caught in invokeOperation, so App is never called with it.
 */
#include "bridge/operations.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/json_records.h"

namespace sorvik {
namespace {

using nlohmann::json;

// Thrown by arg<T> and caught only in invokeOperation. It does not derive from std::exception, so
// it needs its own catch clause.
struct BadArgument {
  std::string text;
};

// Accepts JSON integers that fit in int64_t. An unsigned value above INT64_MAX is refused rather
// than wrapped to a negative number.
bool decode(const json& j, int64_t& out) {
  if (j.is_number_integer()) {
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
      return false;
    }
    out = j.get<int64_t>();
    return true;
  }
  // Whole-valued floats pass through the round trip unchanged: 3.0 gives 3, while 3.5 becomes 3,
  // differs from 3.5 and is refused.
  if (j.is_number_float()) {  // JavaScript numbers: accept whole values only
    const double d = j.get<double>();
    if (d != static_cast<double>(static_cast<int64_t>(d))) return false;
    out = static_cast<int64_t>(d);
    return true;
  }
  return false;
}
bool decode(const json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}
bool decode(const json& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}
// Only an object is accepted, and readJson is run in strict mode, so a malformed settings record
// is reported as a bad argument.
bool decode(const json& j, Settings& out) {
  return j.is_object() && readJson(j, out, Strictness::kStrict);
}

// The index is already known to be in range because invokeOperation checks the list length against
// arity before any lambda runs.
template <class T>
T arg(const json& args, size_t i, const char* typeName) {
  T v{};
  if (!decode(args[i], v)) {
    // The argument position is reported counting from one, so a bad first argument reads "argument
    // 1 is not an integer".
    throw BadArgument{"argument " + std::to_string(i + 1) + " is not " + typeName};
  }
  return v;
}

CallOutcome fromStatus(const Status& s) {
  // A successful Status has no value, so its body is the JSON literal null, which keeps every kOk
  // body valid JSON.
  if (s.isOk()) return {CallOutcome::Kind::kOk, "null"};
  return {CallOutcome::Kind::kFailed, *s.error};
}

template <class T>
CallOutcome fromValue(const T& v) {
  return {CallOutcome::Kind::kOk, toJson(v)};
}

template <class T>
CallOutcome fromResult(const Result<T>& r) {
  // On failure the body is the error text itself, not JSON, as for a failed Status.
  if (!r.isOk()) return {CallOutcome::Kind::kFailed, *r.error};
  return fromValue(r.value);
}

// arity is the exact number of list elements required; run decodes them and calls App.
struct Operation {
  size_t arity;
  std::function<CallOutcome(App&, const json&)> run;
};

// The transparent std::less<> comparator lets find take the std::string_view method name without
// building a std::string. Built once on first use, thread-safe as a function-local static.
const std::map<std::string, Operation, std::less<>>& table() {
  static const std::map<std::string, Operation, std::less<>> ops = {
      {"CancelSpeedTest", {0, [](App& a, const json&) { return fromStatus(a.CancelSpeedTest()); }}},
      {"ClearSpeedTests", {0, [](App& a, const json&) { return fromStatus(a.ClearSpeedTests()); }}},
      {"ExportCSV", {0, [](App& a, const json&) { return fromResult(a.ExportCSV()); }}},
      {"GetAppUsage",
       {2,
        [](App& a, const json& x) {
          return fromResult(a.GetAppUsage(arg<std::string>(x, 0, "a text"),
                                          arg<std::string>(x, 1, "a text")));
        }}},
      {"GetConnectionInfo",
       {0, [](App& a, const json&) { return fromResult(a.GetConnectionInfo()); }}},
      {"GetDataPath", {0, [](App& a, const json&) { return fromValue(a.GetDataPath()); }}},
      {"GetHistory",
       {1,
        [](App& a, const json& x) {
          return fromValue(a.GetHistory(arg<int64_t>(x, 0, "an integer")));
        }}},
      {"GetHourlyDay",
       {1,
        [](App& a, const json& x) {
          return fromValue(a.GetHourlyDay(arg<std::string>(x, 0, "a text")));
        }}},
      {"GetHourlyRange",
       {1,
        [](App& a, const json& x) {
          return fromValue(a.GetHourlyRange(arg<int64_t>(x, 0, "an integer")));
        }}},
      {"GetInterfaces", {0, [](App& a, const json&) { return fromValue(a.GetInterfaces()); }}},
      {"GetLastSample", {0, [](App& a, const json&) { return fromValue(a.GetLastSample()); }}},
      {"GetMonthly",
       {1,
        [](App& a, const json& x) {
          return fromValue(a.GetMonthly(arg<int64_t>(x, 0, "an integer")));
        }}},
      {"GetMonthlyTotalGB",
       {0, [](App& a, const json&) { return fromValue(a.GetMonthlyTotalGB()); }}},
      {"GetSettings", {0, [](App& a, const json&) { return fromValue(a.GetSettings()); }}},
      {"GetSpeedTests", {0, [](App& a, const json&) { return fromValue(a.GetSpeedTests()); }}},
      {"GetSummary", {0, [](App& a, const json&) { return fromValue(a.GetSummary()); }}},
      {"GetUpdateStatus", {0, [](App& a, const json&) { return fromValue(a.GetUpdateStatus()); }}},
      {"IsCompact", {0, [](App& a, const json&) { return fromValue(a.IsCompact()); }}},
      {"OpenDataFolder", {0, [](App& a, const json&) { return fromStatus(a.OpenDataFolder()); }}},
      {"OpenFileLocation",
       {1,
        [](App& a, const json& x) {
          return fromStatus(a.OpenFileLocation(arg<std::string>(x, 0, "a text")));
        }}},
      {"OpenUpdatePage", {0, [](App& a, const json&) { return fromStatus(a.OpenUpdatePage()); }}},
      {"Quit", {0, [](App& a, const json&) { return fromStatus(a.Quit()); }}},
      {"ResetHistory", {0, [](App& a, const json&) { return fromStatus(a.ResetHistory()); }}},
      {"ResetSession", {0, [](App& a, const json&) { return fromStatus(a.ResetSession()); }}},
      {"RunSpeedTest", {0, [](App& a, const json&) { return fromResult(a.RunSpeedTest()); }}},
      {"SaveSettings",
       {1,
        [](App& a, const json& x) {
          return fromStatus(a.SaveSettings(arg<Settings>(x, 0, "a settings record")));
        }}},
      {"SetCompact",
       {1,
        [](App& a, const json& x) {
          return fromStatus(a.SetCompact(arg<bool>(x, 0, "a boolean")));
        }}},
      {"ShowWindow", {0, [](App& a, const json&) { return fromStatus(a.ShowWindow()); }}},
  };
  return ops;
}

}  // namespace

CallOutcome invokeOperation(App& app, std::string_view method, std::string_view argsJson) {
  const auto& ops = table();
  auto it = ops.find(method);
  if (it == ops.end()) {
    return {CallOutcome::Kind::kUnknownOperation, "unknown operation " + std::string(method)};
  }
  // Empty argument text counts as an empty list. Parsing is done without exceptions, so invalid
  // text yields a discarded value that fails the is_array check below.
  const json args = argsJson.empty() ? json::array() : json::parse(argsJson, nullptr, false);
  if (!args.is_array()) {
    return {CallOutcome::Kind::kBadArguments, "arguments must be a JSON list"};
  }
  // The count must match exactly; extra arguments are refused just like missing ones.
  if (args.size() != it->second.arity) {
    return {CallOutcome::Kind::kBadArguments,
            "expected " + std::to_string(it->second.arity) + " argument(s), got " +
                std::to_string(args.size())};
  }
  try {
    return it->second.run(app, args);
  } catch (const BadArgument& e) {
    return {CallOutcome::Kind::kBadArguments, e.text};
  } catch (const std::exception& e) {
    return {CallOutcome::Kind::kFailed, std::string("internal error: ") + e.what()};
  }
}

const std::vector<std::string>& operationNames() {
  // Filled once from the table's keys, so the order is std::string's byte-wise ordering of the
  // names.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& [name, op] : table()) v.push_back(name);
    return v;
  }();
  return names;
}

}  // namespace sorvik
