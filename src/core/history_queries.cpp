// The history queries of the page: runs of days, of days broken into hours, one day's hours and
// runs of calendar months. Each holds `mu` for its whole computation and returns fresh copies.
#include <algorithm>
#include <map>

#include "core/app.h"
#include "core/history_limits.h"
#include "core/local_time.h"

namespace sorvik {
namespace {

constexpr size_t kHoursPerDay = 24;

// 24 buckets holding a copy of the first (at most 24) stored ones.
std::vector<HourBucket> copyDay(const std::vector<HourBucket>& stored) {
  std::vector<HourBucket> hours(kHoursPerDay);
  std::copy_n(stored.begin(), std::min(stored.size(), kHoursPerDay), hours.begin());
  return hours;
}

}  // namespace

int64_t clampCount(int64_t requested, int64_t limit) {
  return std::clamp<int64_t>(requested, 1, limit);
}

std::vector<DayTotal> App::GetHistory(int64_t days) {
  days = clampCount(days, kMaxQueryDays);
  std::vector<DayTotal> out;
  out.reserve(static_cast<size_t>(days));
  MutexLock lock(mu);
  const LocalDate today = localDate(env_.clock->now());
  for (int64_t n = days - 1; n >= 0; --n) {
    std::string key = dateKey(addDays(today, -n));
    const auto it = data.History.find(key);
    if (it != data.History.end()) {
      out.push_back(it->second);
    } else {
      out.push_back(DayTotal{std::move(key), 0, 0});
    }
  }
  return out;
}

std::vector<HourDay> App::GetHourlyRange(int64_t days) {
  days = clampCount(days, kMaxQueryDays);
  std::vector<HourDay> out;
  out.reserve(static_cast<size_t>(days));
  MutexLock lock(mu);
  const LocalDate today = localDate(env_.clock->now());
  for (int64_t n = days - 1; n >= 0; --n) {
    std::string key = dateKey(addDays(today, -n));
    const auto it = data.Hourly.find(key);
    std::vector<HourBucket> hours =
        it != data.Hourly.end() ? copyDay(it->second) : std::vector<HourBucket>(kHoursPerDay);
    out.push_back(HourDay{std::move(key), std::move(hours)});
  }
  return out;
}

HourDay App::GetHourlyDay(const std::string& date) {
  MutexLock lock(mu);
  const auto it = data.Hourly.find(date);
  if (it == data.Hourly.end()) return HourDay{date, std::nullopt};
  return HourDay{date, copyDay(it->second)};
}

std::vector<MonthTotal> App::GetMonthly(int64_t months) {
  months = clampCount(months, kMaxQueryMonths);
  const int count = static_cast<int>(months);
  std::vector<MonthTotal> out(static_cast<size_t>(count));
  std::map<std::string, size_t, std::less<>> index;
  MutexLock lock(mu);
  const LocalDate today = localDate(env_.clock->now());
  const LocalDate thisMonth{today.year, today.month, 1};
  for (int i = 0; i < count; ++i) {
    out[i].Month = monthKey(addMonths(thisMonth, i - count + 1));
    index.emplace(out[i].Month, static_cast<size_t>(i));
  }
  // Keys are sorted, and every key whose first seven characters name a month of the window lies
  // between the oldest month's key and the key of the month after the window.
  const std::string after = monthKey(addMonths(thisMonth, 1));
  for (auto it = data.History.lower_bound(out.front().Month);
       it != data.History.end() && it->first < after; ++it) {
    if (it->first.size() < 7) continue;
    const auto slot = index.find(std::string_view(it->first).substr(0, 7));
    if (slot == index.end()) continue;
    MonthTotal& m = out[slot->second];
    m.Down += it->second.Down;
    m.Up += it->second.Up;
    if (it->second.Down != 0 || it->second.Up != 0) ++m.Days;
  }
  return out;
}

}  // namespace sorvik
