// The overview's summary: every figure taken at one instant under one hold of `mu`, so that the
// figures agree with each other.
#include <cmath>

#include "core/app.h"
#include "core/local_time.h"

namespace sorvik {
namespace {

using HistoryTable = std::map<std::string, DayTotal>;
using HourlyTable = std::map<std::string, std::vector<HourBucket>>;

bool hasTraffic(const DayTotal& d) { return d.Down != 0 || d.Up != 0; }

const DayTotal* findDay(const HistoryTable& history, LocalDate d) {
  const auto it = history.find(dateKey(d));
  return it == history.end() ? nullptr : &it->second;
}

DayTotal dayRecord(const HistoryTable& history, LocalDate d) {
  DayTotal out{dateKey(d), 0, 0};
  if (const DayTotal* stored = findDay(history, d)) {
    out.Down = stored->Down;
    out.Up = stored->Up;
  }
  return out;
}

// Yesterday's traffic from midnight up to the time of day of `now`, the current hour's bucket
// taken by the elapsed fraction of the hour (truncated).
DayTotal yesterdaySoFar(const HourlyTable& hourly, LocalDate yesterday, const LocalTime& now) {
  DayTotal out;
  const auto it = hourly.find(dateKey(yesterday));
  if (it == hourly.end() || it->second.size() != 24) return out;
  const std::vector<HourBucket>& hours = it->second;
  for (int h = 0; h < now.hour; ++h) {
    out.Down += hours[h].Down;
    out.Up += hours[h].Up;
  }
  const double fraction = (now.minute * 60 + now.second) / 3600.0;
  out.Down +=
      static_cast<uint64_t>(std::trunc(static_cast<double>(hours[now.hour].Down) * fraction));
  out.Up += static_cast<uint64_t>(std::trunc(static_cast<double>(hours[now.hour].Up) * fraction));
  return out;
}

void addWeeks(const HistoryTable& history, LocalDate today, Summary& s) {
  for (int i = 0; i <= 13; ++i) {
    const DayTotal* d = findDay(history, addDays(today, -i));
    if (d == nullptr) continue;
    DayTotal& sum = i <= 6 ? s.Week : s.PrevWeek;
    sum.Down += d->Down;
    sum.Up += d->Up;
  }
}

// Bytes per day with traffic over today and the 29 days before it.
double average30(const HistoryTable& history, LocalDate today) {
  double sum = 0;
  int active = 0;
  for (int i = 0; i < 30; ++i) {
    const DayTotal* d = findDay(history, addDays(today, -i));
    if (d == nullptr || !hasTraffic(*d)) continue;
    sum += static_cast<double>(d->Down) + static_cast<double>(d->Up);
    ++active;
  }
  return active > 0 ? sum / active : 0;
}

void addAllTime(const HistoryTable& history, Summary& s) {
  for (const auto& [key, day] : history) {
    if (!hasTraffic(day)) continue;
    s.AllTime.Down += day.Down;
    s.AllTime.Up += day.Up;
    ++s.TrackedDays;
    if (s.FirstDate.empty() || key < s.FirstDate) s.FirstDate = key;
    // The first of equally busy days met stays.
    if (s.BusiestDay.Down + s.BusiestDay.Up < day.Down + day.Up) s.BusiestDay = day;
  }
}

}  // namespace

Summary App::GetSummary() {
  MutexLock lock(mu);
  const TimePoint now = env_.clock->now();
  const LocalTime local = toLocal(now);
  const LocalDate today = local.date;
  const LocalDate yesterday = addDays(today, -1);
  Summary s;
  s.Today = dayRecord(data.History, today);
  s.Yesterday = dayRecord(data.History, yesterday);
  s.YestSoFar = yesterdaySoFar(data.Hourly, yesterday, local);
  addWeeks(data.History, today, s);
  s.Avg30 = average30(data.History, today);
  addAllTime(data.History, s);
  s.Cycle = cycleLocked(now);
  return s;
}

}  // namespace sorvik
