/*
 * Runs the App history queries on a TestApp with a fixed clock and a pinned time zone, seeding
 * stored data through withData. Results are compared field by field or as JSON. The cases cover
 * clamping of counts, zero-filled gaps and the calendar walk across daylight-saving changes in
 * three zones. They also cover trimming and padding of hour buckets, exact-key lookup of one day,
 * month windows with their day counts, and the upper bounds from history_limits.h.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/history_limits.h"
#include "core/json_records.h"
#include "test_support.h"

namespace sorvik {
namespace {

using test::localTime;
using test::ScopedTimeZone;
using test::TempDir;
using test::TestApp;
using Keys = std::vector<std::string>;

// Keeps only the date of each entry, so tests can compare the walk of days without the totals.
Keys dayKeys(const std::vector<DayTotal>& days) {
  Keys out;
  for (const DayTotal& d : days) out.push_back(d.Date);
  return out;
}

// With no stored data, 0, -5 and 1 all clamp to a single entry: today with zero totals.
TEST(GetHistory, ZeroOrNegativeGivesToday) {
  ScopedTimeZone tz("Europe/Berlin");
  TempDir dir;
  TestApp t(dir.path(), localTime("2024-03-15 14:30:00"));
  for (int64_t days : {0, -5, 1}) {
    EXPECT_EQ(t.app->GetHistory(days), (std::vector<DayTotal>{{"2024-03-15", 0, 0}})) << days;
  }
}

// Now is just after midnight on 1 March 2024, so four days reach back to 27 February across the
// leap day. 28 and 29 February have no record and come back as zero totals. 20 February lies
// outside the window and must not appear.
TEST(GetHistory, StoredDaysUnchangedMissingDaysZero) {
  ScopedTimeZone tz("Europe/Berlin");
  TempDir dir;
  TestApp t(dir.path(), localTime("2024-03-01 00:10:00"));
  t.app->withData([](persisted& d) {
    d.History["2024-02-27"] = {"2024-02-27", 10, 20};
    d.History["2024-03-01"] = {"2024-03-01", 5, 6};
    d.History["2024-02-20"] = {"2024-02-20", 99, 99};  // outside the window
  });
  EXPECT_EQ(t.app->GetHistory(4), (std::vector<DayTotal>{{"2024-02-27", 10, 20},
                                                         {"2024-02-28", 0, 0},
                                                         {"2024-02-29", 0, 0},
                                                         {"2024-03-01", 5, 6}}));
}

struct DstCase {
  const char* tz;
  const char* now;
  Keys keys;  // GetHistory(4), oldest first
};

// Lets gtest print a failing parameter as its zone and time instead of raw bytes.
void PrintTo(const DstCase& c, std::ostream* os) { *os << c.tz << " " << c.now; }

class HistoryAcrossDst : public testing::TestWithParam<DstCase> {};

// Both GetHistory and GetHourlyRange walk calendar dates back from today, so each must produce the
// same four keys.
TEST_P(HistoryAcrossDst, OneCalendarDayPerEntry) {
  const DstCase& c = GetParam();
  ScopedTimeZone tz(c.tz);
  TempDir dir;
  TestApp t(dir.path(), localTime(c.now));
  EXPECT_EQ(dayKeys(t.app->GetHistory(4)), c.keys);
  Keys hourlyKeys;
  for (const HourDay& d : t.app->GetHourlyRange(4)) hourlyKeys.push_back(d.Date);
  EXPECT_EQ(hourlyKeys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, HistoryAcrossDst,
    testing::Values(
        // Just after midnight following a 23-hour day, and just before midnight after a 25-hour
        // day: a walk by 24-hour steps would skip or repeat a date here.
        DstCase{"Europe/Berlin",
                "2024-04-01 00:30:00",
                {"2024-03-29", "2024-03-30", "2024-03-31", "2024-04-01"}},
        DstCase{"Europe/Berlin",
                "2024-10-28 23:30:00",
                {"2024-10-25", "2024-10-26", "2024-10-27", "2024-10-28"}},
        DstCase{"America/New_York",
                "2024-03-11 00:15:00",
                {"2024-03-08", "2024-03-09", "2024-03-10", "2024-03-11"}},
        DstCase{"America/New_York",
                "2024-11-04 23:45:00",
                {"2024-11-01", "2024-11-02", "2024-11-03", "2024-11-04"}},
        DstCase{"Australia/Lord_Howe",
                "2024-04-08 00:10:00",
                {"2024-04-05", "2024-04-06", "2024-04-07", "2024-04-08"}},
        DstCase{"Australia/Lord_Howe",
                "2024-10-07 23:50:00",
                {"2024-10-04", "2024-10-05", "2024-10-06", "2024-10-07"}}));

// Seeds three days: a 30-bucket day, an empty 10 March and a single stored bucket for today. Each
// result must hold 24 buckets. The first is trimmed to its first 24, the empty day is all zeros,
// and today is padded with zeros after its first bucket.
TEST(GetHourlyRange, AlwaysTwentyFourBucketsNeverNull) {
  ScopedTimeZone tz("America/New_York");
  TempDir dir;
  TestApp t(dir.path(), localTime("2024-03-11 00:05:00"));
  std::vector<HourBucket> tooLong(30, HourBucket{1, 1});
  t.app->withData([&](persisted& d) {
    d.Hourly["2024-03-09"] = tooLong;
    d.Hourly["2024-03-11"] = {{7, 8}};
  });
  const std::vector<HourDay> days = t.app->GetHourlyRange(3);
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[0].Date, "2024-03-09");
  EXPECT_EQ(*days[0].Hours, std::vector<HourBucket>(24, HourBucket{1, 1}));
  EXPECT_EQ(days[1].Date, "2024-03-10");
  EXPECT_EQ(*days[1].Hours, std::vector<HourBucket>(24));
  std::vector<HourBucket> today(24);
  today[0] = {7, 8};
  EXPECT_EQ(days[2].Date, "2024-03-11");
  EXPECT_EQ(*days[2].Hours, today);
  // Copies: changing the result leaves the stored day alone.
  t.app->withData([](persisted& d) { EXPECT_EQ(d.Hourly["2024-03-09"].size(), 30u); });
}

// Lookup uses the exact key. A stored day of two buckets comes back padded to 24. An absent day
// and the unnormalised "2024-3-5" both give null hours, with the date echoed as given.
TEST(GetHourlyDay, StoredMissingAndUnnormalisedKeys) {
  ScopedTimeZone tz("Europe/Berlin");
  TempDir dir;
  TestApp t(dir.path(), localTime("2024-03-15 12:00:00"));
  t.app->withData([](persisted& d) { d.Hourly["2024-03-05"] = {{1, 2}, {3, 4}}; });

  const HourDay stored = t.app->GetHourlyDay("2024-03-05");
  EXPECT_EQ(stored.Date, "2024-03-05");
  ASSERT_TRUE(stored.Hours.has_value());
  EXPECT_EQ(stored.Hours->size(), 24u);
  EXPECT_EQ((*stored.Hours)[1], (HourBucket{3, 4}));
  EXPECT_EQ((*stored.Hours)[2], HourBucket{});

  EXPECT_EQ(toJson(t.app->GetHourlyDay("2024-03-06")), R"({"date":"2024-03-06","hours":null})");
  EXPECT_EQ(toJson(t.app->GetHourlyDay("2024-3-5")), R"({"date":"2024-3-5","hours":null})");
}

// At 23:00 on 31 March in Lord Howe, the twelve-month window runs from April 2023 to March 2024.
// 31 March 2023 sorts before "2023-04", and 1 April 2024 is not below "2024-04", so both are
// skipped. The key "2024" falls inside the scanned range but is too short. February sums to 10
// down and 20 up over two days. 1 March has a record with no traffic, so March counts one day.
TEST(GetMonthly, TwelveMonthsInMarchRunFromAprilWithDaysOfTraffic) {
  ScopedTimeZone tz("Australia/Lord_Howe");
  TempDir dir;
  TestApp t(dir.path(), localTime("2024-03-31 23:00:00"));
  t.app->withData([](persisted& d) {
    d.History["2023-03-31"] = {"2023-03-31", 1000, 1000};  // before the window
    d.History["2023-04-01"] = {"2023-04-01", 1, 2};
    d.History["2024-02-28"] = {"2024-02-28", 10, 0};
    d.History["2024-02-29"] = {"2024-02-29", 0, 20};
    d.History["2024-03-01"] = {"2024-03-01", 0, 0};  // recorded without traffic
    d.History["2024-03-31"] = {"2024-03-31", 5, 5};
    d.History["2024-04-01"] = {"2024-04-01", 7, 7};  // after the window
    d.History["2024"] = {"2024", 9, 9};              // too short to name a month
  });
  const std::vector<MonthTotal> months = t.app->GetMonthly(12);
  ASSERT_EQ(months.size(), 12u);
  Keys keys;
  for (const MonthTotal& m : months) keys.push_back(m.Month);
  EXPECT_EQ(keys, (Keys{"2023-04", "2023-05", "2023-06", "2023-07", "2023-08", "2023-09", "2023-10",
                        "2023-11", "2023-12", "2024-01", "2024-02", "2024-03"}));
  EXPECT_EQ(toJson(months[0]), R"({"month":"2023-04","down":1,"up":2,"days":1})");
  EXPECT_EQ(toJson(months[1]), R"({"month":"2023-05","down":0,"up":0,"days":0})");
  EXPECT_EQ(toJson(months[10]), R"({"month":"2024-02","down":10,"up":20,"days":2})");
  EXPECT_EQ(toJson(months[11]), R"({"month":"2024-03","down":5,"up":5,"days":1})");
}

// At the first instant of 2024, 0 and -5 both clamp to the current month. A count of two reaches
// back across the year boundary to December 2023.
TEST(GetMonthly, ZeroOrNegativeGivesThisMonth) {
  ScopedTimeZone tz("Europe/Berlin");
  TempDir dir;
  TestApp t(dir.path(), localTime("2024-01-01 00:00:00"));
  for (int64_t n : {0, -5}) {
    const std::vector<MonthTotal> months = t.app->GetMonthly(n);
    ASSERT_EQ(months.size(), 1u);
    EXPECT_EQ(months[0].Month, "2024-01");
  }
  EXPECT_EQ(t.app->GetMonthly(2).front().Month, "2023-12");
}

// INT64_MAX is cut to 36,600 days and 1,200 months. The 1,200 months ending in March 2024 start at
// April 1924.
TEST(HistoryLimits, HugeCountsAreBounded) {
  ScopedTimeZone tz("Europe/Berlin");
  TempDir dir;
  TestApp t(dir.path(), localTime("2024-03-15 12:00:00"));
  constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();
  const std::vector<DayTotal> days = t.app->GetHistory(kHuge);
  ASSERT_EQ(days.size(), 36'600u);
  EXPECT_EQ(days.back().Date, "2024-03-15");
  EXPECT_EQ(days.front().Date, "1924-01-01");  // 36,599 days before
  EXPECT_EQ(t.app->GetHourlyRange(kHuge).size(), 36'600u);
  const std::vector<MonthTotal> months = t.app->GetMonthly(kHuge);
  ASSERT_EQ(months.size(), 1'200u);
  EXPECT_EQ(months.front().Month, "1924-04");
  EXPECT_EQ(months.back().Month, "2024-03");
}

}  // namespace
}  // namespace sorvik
