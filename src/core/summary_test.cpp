/*
 * Drives App::GetSummary through a fixture that pins the time zone and the clock and writes day
 * totals and hourly buckets straight into the stored data. Each summary figure, including the
 * cycle and the JSON of a fresh summary, is compared with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/app.h"
#include "core/json_records.h"
#include "test_support.h"

namespace sorvik {
namespace {

using test::localTime;
using test::ScopedTimeZone;
using test::TempDir;
using test::TestApp;

// 2^30 bytes, so halves and sums of it stay exact in the double average.
constexpr uint64_t kGB = 1ull << 30;

// New York; "today" is the day after the change to summer time, so yesterday had 23 hours.
class SummaryTest : public testing::Test {
 protected:
  SummaryTest() : tz_("America/New_York"), t_(dir_.path(), localTime("2024-03-11 14:30:00")) {}

  void at(const char* time) { t_.clock.set(localTime(time)); }
  void day(const char* key, uint64_t down, uint64_t up) {
    t_.app->withData([&](persisted& d) { d.History[key] = {key, down, up}; });
  }
  void hours(const char* key, std::vector<HourBucket> buckets) {
    t_.app->withData([&](persisted& d) { d.Hourly[key] = std::move(buckets); });
  }

  // Declared before t_ so the time zone is set before the TestApp exists, and dir_ before t_
  // because t_ is built on dir_.path().
  ScopedTimeZone tz_;
  TempDir dir_;
  TestApp t_;
};

// With nothing stored, Today and Yesterday still carry their dates with zero bytes, while the
// other totals and FirstDate stay empty; with the default start day 1 the cycle key is the month's
// first.
TEST_F(SummaryTest, FreshDataFile) {
  const Summary s = t_.app->GetSummary();
  EXPECT_EQ(s.Today, (DayTotal{"2024-03-11", 0, 0}));
  EXPECT_EQ(s.Yesterday, (DayTotal{"2024-03-10", 0, 0}));
  for (const DayTotal& zero : {s.YestSoFar, s.Week, s.PrevWeek, s.AllTime, s.BusiestDay}) {
    EXPECT_EQ(zero, DayTotal{});
  }
  EXPECT_EQ(s.FirstDate, "");
  EXPECT_EQ(s.TrackedDays, 0);
  EXPECT_EQ(s.Avg30, 0);
  EXPECT_EQ(s.Cycle.Key, "2024-03-01");
  // Every member is present, empty dates as empty text.
  const std::string json = toJson(s);
  EXPECT_NE(json.find(R"("yestSoFar":{"date":"","down":0,"up":0})"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("firstDate":"","trackedDays":0,"avg30":0,)"), std::string::npos) << json;
}

struct SoFarCase {
  const char* now;
  uint64_t down;
  uint64_t up;
};

// At 14:30 the fraction is 0.5: 14 whole hours give 840 down and 98 up, and the half bucket adds
// 30 and 3. At 23:59:59 the fraction is 3599/3600, so 60 and 7 truncate to 59 and 6.
TEST_F(SummaryTest, YesterdaySoFarTakesTheElapsedPartOfTheCurrentHour) {
  // Every bucket of yesterday: 60 bytes received, 7 sent.
  hours("2024-03-10", std::vector<HourBucket>(24, HourBucket{60, 7}));
  day("2024-03-10", 24 * 60, 24 * 7);
  const SoFarCase cases[] = {
      {"2024-03-11 14:30:00", 14 * 60 + 30, 14 * 7 + 3},  // 3.5 truncated
      {"2024-03-11 00:00:00", 0, 0},
      {"2024-03-11 00:30:00", 30, 3},
      {"2024-03-11 23:59:59", 23 * 60 + 59, 23 * 7 + 6},
  };
  for (const SoFarCase& c : cases) {
    at(c.now);
    const Summary s = t_.app->GetSummary();
    EXPECT_EQ(s.YestSoFar, (DayTotal{"", c.down, c.up})) << c.now;
    EXPECT_EQ(s.Yesterday, (DayTotal{"2024-03-10", 24 * 60, 24 * 7})) << c.now;
  }
}

// Both a missing hourly entry and a 23-bucket one yield an all-zero total, whatever the day's
// History says.
TEST_F(SummaryTest, YesterdayWithoutTwentyFourBucketsGivesNothingSoFar) {
  day("2024-03-10", 5000, 5000);
  EXPECT_EQ(t_.app->GetSummary().YestSoFar, DayTotal{});
  hours("2024-03-10", std::vector<HourBucket>(23, HourBucket{60, 60}));
  EXPECT_EQ(t_.app->GetSummary().YestSoFar, DayTotal{});
}

// Week covers today and six days back, PrevWeek the seven before that: 1+2=3 down, and 4+8=12 down
// with 100 up.
TEST_F(SummaryTest, WeekAndPreviousWeek) {
  day("2024-03-11", 1, 0);    // today
  day("2024-03-05", 2, 0);    // 6 days ago
  day("2024-03-04", 4, 0);    // 7 days ago
  day("2024-02-27", 8, 100);  // 13 days ago
  day("2024-02-26", 16, 0);   // 14 days ago: in neither
  day("2024-03-12", 32, 0);   // tomorrow (a clock set back): in neither
  const Summary s = t_.app->GetSummary();
  EXPECT_EQ(s.Week, (DayTotal{"", 3, 0}));
  EXPECT_EQ(s.PrevWeek, (DayTotal{"", 12, 100}));
}

// Three days with traffic fall in the window, one GB each, so the average is 3 GB over 3 days; the
// zero day is left out of the divisor.
TEST_F(SummaryTest, AverageOverDaysWithTrafficOnly) {
  day("2024-03-11", kGB / 2, kGB / 2);
  day("2024-03-01", kGB, 0);
  day("2024-02-11", 0, kGB);       // 29 days ago: the window's oldest day
  day("2024-02-10", 50 * kGB, 0);  // 30 days ago: outside
  day("2024-03-05", 0, 0);         // a day recorded without traffic
  EXPECT_DOUBLE_EQ(t_.app->GetSummary().Avg30, static_cast<double>(kGB));
}

TEST_F(SummaryTest, AllTimeFirstDateAndBusiestDay) {
  day("2019-06-01", 0, 0);  // recorded without traffic: changes nothing
  day("2020-01-02", 300, 100);
  day("2022-05-05", 100, 300);  // as busy as 2020-01-02, met later: doesn't replace it
  day("2023-07-07", 10, 10);
  const Summary s = t_.app->GetSummary();
  EXPECT_EQ(s.AllTime, (DayTotal{"", 410, 410}));
  EXPECT_EQ(s.TrackedDays, 3);
  EXPECT_EQ(s.FirstDate, "2020-01-02");
  EXPECT_EQ(s.BusiestDay, (DayTotal{"2020-01-02", 300, 100}));
}

// The cycle starting on the 5th sums both stored days, 100+1 down and 50+2 up, and DaysElapsed
// counts the 5th through the 11th.
TEST_F(SummaryTest, CycleFiguresAtTheSameInstant) {
  t_.app->withData([](persisted& d) { d.settings.CycleStartDay = 5; });
  day("2024-03-05", 100, 50);
  day("2024-03-11", 1, 2);
  const Summary s = t_.app->GetSummary();
  EXPECT_EQ(s.Cycle.Key, "2024-03-05");
  EXPECT_EQ(s.Cycle.End, "2024-04-04");
  EXPECT_EQ(s.Cycle.Down, 101u);
  EXPECT_EQ(s.Cycle.Up, 52u);
  EXPECT_EQ(s.Cycle.DaysElapsed, 7);
}

}  // namespace
}  // namespace sorvik
