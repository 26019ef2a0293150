// The data-cap alerts: the once-per-cycle decision under `mu`, then the event and the system
// notification with no lock held.
#include <cstdarg>
#include <cstdio>

#include "core/app.h"
#include "core/format.h"
#include "core/json_records.h"

namespace sorvik {
namespace {

enum class CapLevel { kNone, kWarn, kReached };

// Chooses the alert that is due for `info` and marks it raised for the cycle. Reaching the cap
// also marks the warning, so a jump straight past the cap raises only "reached".
CapLevel markDueAlert(const cycleInfo& info, Settings& s) {
  if (info.Pct >= 100 && s.CapAlertShown != info.Key) {
    s.CapAlertShown = info.Key;
    s.CapWarnShown = info.Key;
    return CapLevel::kReached;
  }
  if (info.Pct >= static_cast<double>(s.CapWarnPct) && info.Pct < 100 &&
      s.CapWarnShown != info.Key) {
    s.CapWarnShown = info.Key;
    return CapLevel::kWarn;
  }
  return CapLevel::kNone;
}

// printf-style formatting into a string of whatever length the values need.
__attribute__((format(printf, 1, 2))) std::string formatText(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  std::vsnprintf(out.data(), out.size() + 1, fmt, again);
  va_end(again);
  return out;
}

std::string warnBody(const cycleInfo& info, double capGB, double total) {
  return formatText("%.0f%% of your %.0f GB cap used \u2014 %s left this cycle.", info.Pct, capGB,
                    humanBytes(info.CapBytes - total).c_str());
}

std::string reachedBody(double capGB, double total) {
  return formatText("You've used %s of your %.0f GB cap this cycle.", humanBytes(total).c_str(),
                    capGB);
}

}  // namespace

void App::checkCap(TimePoint now) {
  CapLevel level = CapLevel::kNone;
  cycleInfo info;
  double capGB = 0;
  {
    MutexLock lock(mu);
    capGB = data.settings.MonthlyCapGB;
    if (capGB <= 0) return;
    info = cycleLocked(now);
    level = markDueAlert(info, data.settings);
    if (level != CapLevel::kNone) dirty = true;
  }
  if (level == CapLevel::kNone) return;
  const double total = static_cast<double>(info.Down) + static_cast<double>(info.Up);
  const bool reached = level == CapLevel::kReached;
  emitEvent("cap-alert", toJson(CapAlert{reached ? "reached" : "warn", info}));
  if (reached) {
    notify("Data cap reached", reachedBody(capGB, total));
  } else {
    notify("Approaching data cap", warnBody(info, capGB, total));
  }
}

void App::notify(const std::string& title, const std::string& body) {
  bool muted;
  {
    MutexLock lock(mu);
    muted = data.settings.MuteNotifications;
  }
  Shell* shell = ctx();
  if (muted || shell == nullptr) return;
  const std::string id = "brimtide-" + std::to_string(unixNanos(env_.clock->now()));
  shell->notify(id, title, body);
}

}  // namespace sorvik
