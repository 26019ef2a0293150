#include "core/billing_cycle.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/app.h"
#include "test_support.h"

namespace sorvik {
namespace {

using test::localTime;
using test::ScopedTimeZone;
using test::TempDir;
using test::TestApp;

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

struct CycleCase {
  const char* name;
  const char* tz;
  const char* now;
  int64_t startDay;
  double capGB;
  std::vector<DayTotal> history;
  // Expected.
  const char* start;
  const char* end;  // last day inside the cycle
  const char* nextStart;
  double spanHours;  // real length of [start, nextStart)
  int64_t daysTotal;
  int64_t daysElapsed;
  uint64_t down;
  uint64_t up;
  double pct;
  double projected;
  double dailyBudget;
};

void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }
std::string caseName(const testing::TestParamInfo<CycleCase>& info) { return info.param.name; }

// Columns: name, zone, now, start day, cap GB, history; expected start, end, next start, span
// hours, days total, days elapsed, down, up, pct, projected, daily budget.
// clang-format off
const std::vector<CycleCase> kCycleCases = {
    // Berlin leaves winter time on 31 March 2024: the cycle has 743 hours but 31 days.
    {"StartDay1MidMarch", "Europe/Berlin", "2024-03-15 12:00:00", 1, 0, {},
     "2024-03-01", "2024-03-31", "2024-04-01", 743, 31, 15, 0, 0, 0, 0, 0},
    // Leap year: 20 Feb to 19 Mar is 29 days; New York's 10 March change falls inside.
    {"StartDay20LeapYear", "America/New_York", "2024-03-05 10:00:00", 20, 0, {},
     "2024-02-20", "2024-03-19", "2024-03-20", 695, 29, 15, 0, 0, 0, 0, 0},
    {"StartDay20CommonYear", "America/New_York", "2023-03-05 10:00:00", 20, 0, {},
     "2023-02-20", "2023-03-19", "2023-03-20", 671, 28, 14, 0, 0, 0, 0, 0},
    // Lord Howe turns its clocks back by half an hour on 7 April 2024.
    {"NewCycleStartsToday", "Australia/Lord_Howe", "2024-03-20 00:00:00", 20, 0, {},
     "2024-03-20", "2024-04-19", "2024-04-20", 744.5, 31, 1, 0, 0, 0, 0, 0},
    // ... and forward by half an hour on 6 October 2024.
    {"HalfHourShiftForward", "Australia/Lord_Howe", "2024-10-15 09:00:00", 1, 0, {},
     "2024-10-01", "2024-10-31", "2024-11-01", 743.5, 31, 15, 0, 0, 0, 0, 0},
    {"DecemberToJanuary", "Europe/Berlin", "2025-01-05 08:00:00", 10, 0, {},
     "2024-12-10", "2025-01-09", "2025-01-10", 744, 31, 27, 0, 0, 0, 0, 0},
    // Three hours into a 31-day cycle the elapsed time counts as a quarter day.
    {"ProjectionQuarterDayFloor", "Europe/Berlin", "2024-03-01 03:00:00", 1, 0,
     {{"2024-03-01", 1073741824, 0}},
     "2024-03-01", "2024-03-31", "2024-04-01", 743, 31, 1, 1073741824, 0, 0, 124 * kGiB, 0},
    // Days before the cycle and after today are never read.
    {"OnlyDaysOfTheCycleUpToToday", "Europe/Berlin", "2024-03-17 00:00:00", 1, 0,
     {{"2024-02-29", 500, 500}, {"2024-03-01", 100, 20}, {"2024-03-17", 3, 4},
      {"2024-03-18", 9000, 9000}},
     "2024-03-01", "2024-03-31", "2024-04-01", 743, 31, 17, 103, 24, 0, 127.0 / 16 * 31, 0},
    // Cap 10 GB, 4 GB used, 17 days left today included: 6 GB spread over them.
    {"DailyBudgetMidCycle", "Europe/Berlin", "2024-03-15 00:00:00", 1, 10,
     {{"2024-03-02", 3 * 1073741824ull, 1073741824}},
     "2024-03-01", "2024-03-31", "2024-04-01", 743, 31, 15, 3 * 1073741824ull, 1073741824, 40,
     4 * kGiB / 14 * 31, 6 * kGiB / 17},
    // On the last day the whole remaining allowance is today's budget (737 hours have passed:
    // one was skipped at 02:00).
    {"DailyBudgetLastDay", "Europe/Berlin", "2024-03-31 18:00:00", 1, 10,
     {{"2024-03-02", 4 * 1073741824ull, 0}},
     "2024-03-01", "2024-03-31", "2024-04-01", 743, 31, 31, 4 * 1073741824ull, 0, 40,
     4 * kGiB / (737.0 / 24) * 31, 6 * kGiB},
    {"DailyBudgetAfterCap", "Europe/Berlin", "2024-03-16 00:00:00", 1, 10,
     {{"2024-03-02", 10 * 1073741824ull, 5 * 1073741824ull}},
     "2024-03-01", "2024-03-31", "2024-04-01", 743, 31, 16, 10 * 1073741824ull,
     5 * 1073741824ull, 150, 15 * kGiB / 15 * 31, 0},
};
// clang-format on

class CycleTable : public testing::TestWithParam<CycleCase> {};

TEST_P(CycleTable, BoundsAndFigures) {
  const CycleCase& c = GetParam();
  ScopedTimeZone tz(c.tz);
  const TimePoint now = localTime(c.now);

  const CycleBounds bounds = cycleBounds(now, c.startDay);
  EXPECT_EQ(bounds.start, localTime(std::string(c.start) + " 00:00:00"));
  EXPECT_EQ(bounds.end, localTime(std::string(c.nextStart) + " 00:00:00"));
  EXPECT_DOUBLE_EQ(hoursBetween(bounds.start, bounds.end), c.spanHours);

  TempDir dir;
  TestApp t(dir.path(), now);
  t.app->withData([&](persisted& d) {
    d.settings.CycleStartDay = c.startDay;
    d.settings.MonthlyCapGB = c.capGB;
    for (const DayTotal& day : c.history) d.History[day.Date] = day;
  });
  cycleInfo info;
  {
    MutexLock lock(t.app->mu);
    info = t.app->cycleLocked(now);
  }
  EXPECT_EQ(info.Key, c.start);
  EXPECT_EQ(info.Start, c.start);
  EXPECT_EQ(info.End, c.end);
  EXPECT_EQ(info.DaysTotal, c.daysTotal);
  EXPECT_EQ(info.DaysElapsed, c.daysElapsed);
  EXPECT_EQ(info.Down, c.down);
  EXPECT_EQ(info.Up, c.up);
  EXPECT_DOUBLE_EQ(info.CapBytes, c.capGB * kGiB);
  EXPECT_DOUBLE_EQ(info.Pct, c.pct);
  EXPECT_DOUBLE_EQ(info.Projected, c.projected);
  EXPECT_DOUBLE_EQ(info.DailyBudget, c.dailyBudget);
}

INSTANTIATE_TEST_SUITE_P(Cycles, CycleTable, testing::ValuesIn(kCycleCases), caseName);

TEST(CycleDates, EveryStartDayOfALeapYearHasItsCalendarLength) {
  // Walking a whole year day by day, each day lies inside its cycle and the cycle is one
  // calendar month long, 28 to 31 days.
  for (int64_t s = 1; s <= 28; ++s) {
    for (LocalDate d{2024, 1, 1}; d < LocalDate{2025, 1, 1}; d = addDays(d, 1)) {
      const CycleDates c = cycleDates(d, s);
      ASSERT_EQ(c.start.day, s);
      ASSERT_LE(c.start, d);
      ASSERT_LT(d, c.end);
      ASSERT_EQ(addMonths(c.start, 1), c.end);
    }
  }
}

TEST(MonthlyTotal, HalfAGigabyteOfTheCycle) {
  ScopedTimeZone tz("Europe/Berlin");
  TempDir dir;
  TestApp t(dir.path(), localTime("2024-03-15 12:00:00"));
  t.app->withData([](persisted& d) {
    d.History["2024-02-29"] = {"2024-02-29", 1u << 30, 0};  // the previous cycle
    d.History["2024-03-02"] = {"2024-03-02", 256u << 20, 128u << 20};
    d.History["2024-03-15"] = {"2024-03-15", 0, 128u << 20};
  });
  EXPECT_DOUBLE_EQ(t.app->GetMonthlyTotalGB(), 0.5);  // no cap set: still reported
}

}  // namespace
}  // namespace sorvik
