// Billing-cycle bounds and figures, and the operations of App that report them.
#include "core/billing_cycle.h"

#include <algorithm>
#include <cmath>

#include "core/app.h"

namespace sorvik {
namespace {

// Whole days in a span that may hold a 23- or 25-hour day of a daylight-saving change.
int64_t roundedDays(TimePoint from, TimePoint to) {
  // Rounds hours to the nearest whole day, so a span of 23 or 25 hours counts as 1 day. For
  // example, 23/24 + 0.5 floors to 1.
  return static_cast<int64_t>(std::floor(hoursBetween(from, to) / 24 + 0.5));
}

void addCapFigures(cycleInfo& info, double capGB, double total) {
  // Without a cap, the cap, percentage and budget figures keep their initial values.
  if (capGB <= 0) return;
  info.CapBytes = capGB * kBytesPerGB;
  info.Pct = total / info.CapBytes * 100;
  const double remaining = std::max(info.CapBytes - total, 0.0);
  // Days left include today. With 30 days and today the 10th, 21 days remain, and the last day
  // still divides by 1.
  const int64_t daysLeft = std::max<int64_t>(info.DaysTotal - info.DaysElapsed + 1, 1);
  info.DailyBudget = remaining / static_cast<double>(daysLeft);
}

}  // namespace

CycleDates cycleDates(LocalDate day, int64_t startDay) {
  // A start day of 31 becomes 28 and 0 becomes 1, so every month has that day.
  const int s = static_cast<int>(std::clamp<int64_t>(startDay, 1, 28));
  LocalDate start{day.year, day.month, s};
  // With start day 5, the date 2024-03-03 falls in the cycle from 2024-02-05 to 2024-03-05.
  if (day.day < s) start = addMonths(start, -1);
  return {start, addMonths(start, 1)};
}

CycleBounds cycleBounds(TimePoint t, int64_t startDay) {
  const CycleDates dates = cycleDates(localDate(t), startDay);
  return {localMidnight(dates.start), localMidnight(dates.end)};
}

cycleInfo cycleFigures(const std::map<std::string, DayTotal>& history, const Settings& settings,
                       TimePoint t) {
  const LocalDate today = localDate(t);
  const CycleDates dates = cycleDates(today, settings.CycleStartDay);
  const TimePoint start = localMidnight(dates.start);
  cycleInfo info;
  info.Key = info.Start = dateKey(dates.start);
  info.End = dateKey(addDays(dates.end, -1));
  info.DaysTotal = roundedDays(start, localMidnight(dates.end));
  // Today counts as elapsed, so the cycle's first day gives 1.
  info.DaysElapsed = roundedDays(start, localMidnight(today)) + 1;
  // Stops at today's date, so any history stored for later days of the cycle is not added.
  for (LocalDate d = dates.start; d < dates.end && d <= today; d = addDays(d, 1)) {
    const auto it = history.find(dateKey(d));
    if (it == history.end()) continue;
    info.Down += it->second.Down;
    info.Up += it->second.Up;
  }
  const double total = static_cast<double>(info.Down) + static_cast<double>(info.Up);
  const double elapsedDays = hoursBetween(start, t) / 24;
  // Elapsed time is floored at 6 hours, so early readings are not blown up. For example, 1 GB
  // after 1 hour of a 30-day cycle projects 1 / 0.25 × 30 = 120 GB.
  info.Projected = total / std::max(elapsedDays, 0.25) * static_cast<double>(info.DaysTotal);
  addCapFigures(info, settings.MonthlyCapGB, total);
  return info;
}

// Reads `data` without locking. Callers hold `mu`, as `GetMonthlyTotalGB` does.
cycleInfo App::cycleLocked(TimePoint t) { return cycleFigures(data.History, data.settings, t); }

double App::GetMonthlyTotalGB() {
  // The clock is read before taking `mu`, so the lock is not held during the call.
  const TimePoint now = env_.clock->now();
  MutexLock lock(mu);
  const cycleInfo info = cycleLocked(now);
  return (static_cast<double>(info.Down) + static_cast<double>(info.Up)) / kBytesPerGB;
}

}  // namespace sorvik
