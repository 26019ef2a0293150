/*
 * Converts program time points to local calendar dates and times, and dates back to local
 * midnight, through localtime_r and mktime. Day and month arithmetic uses only integer day counts,
 * so it never depends on the time zone. The formatters write fixed-width, zero-padded keys.
 */
#include "core/local_time.h"

#include <cstdio>
#include <ctime>

namespace sorvik {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t daysFromCivil(int y, int m, int d) {
  // Counts years from March, so the leap day falls at the end of the year; January and February
  // belong to the previous year.
  y -= m <= 2;
  // Floor division for negative years, so each era covers 400 whole years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

LocalDate civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

}  // namespace

LocalTime toLocal(TimePoint t) {
  const int64_t ns = unixNanos(t);
  int64_t secs = ns / 1'000'000'000;
  int64_t rem = ns % 1'000'000'000;
  // Division truncates toward zero, e.g. -1.5 s gives secs -1 and rem -500000000. This step turns
  // that into secs -2 and rem 500000000.
  if (rem < 0) {
    rem += 1'000'000'000;
    --secs;
  }
  const std::time_t tt = static_cast<std::time_t>(secs);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return {{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}, tm.tm_hour, tm.tm_min, tm.tm_sec, rem};
}

LocalDate localDate(TimePoint t) { return toLocal(t).date; }

TimePoint localMidnight(LocalDate d) {
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  // -1 lets mktime decide whether daylight saving is in force on that date.
  tm.tm_isdst = -1;
  const std::time_t tt = std::mktime(&tm);
  return TimePoint(std::chrono::seconds(tt));
}

LocalDate addDays(LocalDate d, int64_t days) {
  return civilFromDays(daysFromCivil(d.year, d.month, d.day) + days);
}

LocalDate addMonths(LocalDate d, int months) {
  // Months counted from year 0, e.g. 2024-11 plus 3: 24288+10+3 = 24301, giving year 2025 and
  // month index 1, so 2025-02.
  const int total = d.year * 12 + (d.month - 1) + months;
  int y = total / 12;
  int m = total % 12;
  // C++ division truncates, so a negative total needs this floor correction.
  if (m < 0) {
    m += 12;
    --y;
  }
  LocalDate r{y, m + 1, d.day};
  const int dim = daysInMonth(r.year, r.month);
  // A day past the month's end rolls into the next month, e.g. 2024-01-31 plus one month gives
  // 2024-02-29 plus 2 days, so 2024-03-02.
  if (r.day > dim) r = addDays(LocalDate{r.year, r.month, dim}, r.day - dim);  // normalise
  return r;
}

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string dateKey(LocalDate d) {
  char buf[16];
  // Fixed width makes these keys sort as text in date order for four-digit years.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string dateKey(TimePoint t) { return dateKey(localDate(t)); }

std::string monthKey(LocalDate d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d", d.year, d.month);
  return buf;
}

std::string compactDateKey(LocalDate d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
  return buf;
}

std::string compactDateTime(TimePoint t) {
  const LocalTime lt = toLocal(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", lt.date.year, lt.date.month,
                lt.date.day, lt.hour, lt.minute, lt.second);
  return buf;
}

}  // namespace sorvik
