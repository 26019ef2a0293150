// Local calendar: date keys, month keys, midnight and calendar arithmetic in the process's local
// time zone. Dates move by calendar days and months, so a daylight-saving change never shifts a
// date. Thread-safe (uses localtime_r/mktime only).
#pragma once

#include <string>

#include "core/clock.h"

namespace sorvik {

struct LocalDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31

  auto operator<=>(const LocalDate&) const = default;
};

struct LocalTime {
  LocalDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int64_t nanos = 0;  // within the second
};

LocalTime toLocal(TimePoint t);
LocalDate localDate(TimePoint t);

// The instant of local midnight at the start of the date (the first instant of the day when
// midnight itself is skipped by a daylight-saving change).
TimePoint localMidnight(LocalDate d);

// Calendar arithmetic on dates (no time zone involved).
LocalDate addDays(LocalDate d, int64_t days);
LocalDate addMonths(LocalDate d, int months);  // day kept; callers keep it <= 28
int daysInMonth(int year, int month);

// Length of the span from `from` to `to` in hours, as a real number (negative when `to` is
// earlier).
inline double hoursBetween(TimePoint from, TimePoint to) {
  return static_cast<double>((to - from).count()) / 3.6e12;
}

std::string dateKey(LocalDate d);                 // YYYY-MM-DD
std::string dateKey(TimePoint t);                 // of the local date of t
std::string monthKey(LocalDate d);                // YYYY-MM
std::string compactDateKey(LocalDate d);          // YYYYMMDD
std::string compactDateTime(TimePoint t);         // YYYYMMDD-HHMMSS, local

}  // namespace sorvik
