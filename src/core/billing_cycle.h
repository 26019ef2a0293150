// The billing cycle: its bounds in local calendar time and its usage figures. Pure functions of
// their arguments, callable from any thread; `App::cycleLocked` feeds them the stored data.
#pragma once

#include <map>
#include <string>

#include "core/clock.h"
#include "core/local_time.h"
#include "core/records.h"
#include "core/settings.h"

namespace sorvik {

inline constexpr double kBytesPerGB = 1024.0 * 1024.0 * 1024.0;

// The cycle as local dates: `start` is its first day, `end` the first day of the next cycle.
struct CycleDates {
  LocalDate start;
  LocalDate end;
};

// The cycle as the half-open span of instants [start, end), each a local midnight.
struct CycleBounds {
  TimePoint start;
  TimePoint end;
};

// The cycle that holds the local date `day` when cycles begin on `startDay` (1 to 28; values
// outside are brought into that range, so no month is ever too short for it).
CycleDates cycleDates(LocalDate day, int64_t startDay);

// The cycle that holds the instant `t`, in the process's local time zone.
CycleBounds cycleBounds(TimePoint t, int64_t startDay);

// The cycle figures at `t` from the daily history and the cap settings. Reads only the days of
// the cycle up to t's local date.
cycleInfo cycleFigures(const std::map<std::string, DayTotal>& history, const Settings& settings,
                       TimePoint t);

}  // namespace sorvik
