/*
 * Seeds history, hourly buckets, settings and a speed test, then calls ResetHistory. It then
 * checks the queries, the session start and the dirty flag, and what a second TestApp on the same
 * directory loads from disk.
 */
#include <gtest/gtest.h>

#include "core/app.h"
#include "test_support.h"

namespace sorvik {
namespace {

using test::localTime;
using test::ScopedTimeZone;
using test::TempDir;
using test::TestApp;

TEST(ResetHistory, EmptiesHistoryKeepsTheRestAndSavesAtOnce) {
  ScopedTimeZone tz("Europe/Berlin");
  TempDir dir;
  TestApp t(dir.path(), localTime("2024-03-15 12:00:00"));
  SpeedTestResult test;
  test.Timestamp = 1710500000000;
  test.DownMbps = 250;
  t.app->withData([&](persisted& d) {
    d.History["2024-03-14"] = {"2024-03-14", 100, 200};
    d.Hourly["2024-03-14"] = std::vector<HourBucket>(24, HourBucket{1, 2});
    d.settings.MonthlyCapGB = 50;
    d.settings.Theme = "dark";
    d.settings.WindowW = 1200;
    d.settings.CapAlertShown = "2024-03-01";
    d.settings.CapWarnShown = "2024-03-01";
    d.SpeedTests = {test};
  });
  // Moving the clock seven seconds before the reset lets the sessionStart check tell a restarted
  // session from the one opened at construction.
  t.clock.set(localTime("2024-03-15 12:00:07"));

  ASSERT_TRUE(t.app->ResetHistory().isOk());

  EXPECT_EQ(t.app->GetHistory(2),
            (std::vector<DayTotal>{{"2024-03-14", 0, 0}, {"2024-03-15", 0, 0}}));
  EXPECT_FALSE(t.app->GetHourlyDay("2024-03-14").Hours.has_value());
  EXPECT_EQ(t.app->GetSummary().TrackedDays, 0);
  {
    // sessionStart is guarded by the monitor's own mutex, so reading it takes that lock.
    MutexLock lock(t.app->mon.mu);
    EXPECT_EQ(t.app->mon.sessionStart, localTime("2024-03-15 12:00:07"));
  }
  // No dirty flag right after the call shows the save finished before ResetHistory returned.
  EXPECT_FALSE(t.app->isDirty());

  // What a restart finds in the data file.
  TestApp reopened(dir.path(), localTime("2024-03-15 12:00:08"));
  // Only history, hourly data and the two shown markers are gone. The cap, theme, window width and
  // speed test come back as written.
  reopened.app->withData([&](persisted& d) {
    EXPECT_TRUE(d.History.empty());
    EXPECT_TRUE(d.Hourly.empty());
    EXPECT_EQ(d.SpeedTests, std::vector<SpeedTestResult>{test});
    EXPECT_EQ(d.settings.MonthlyCapGB, 50);
    EXPECT_EQ(d.settings.Theme, "dark");
    EXPECT_EQ(d.settings.WindowW, 1200);
    EXPECT_EQ(d.settings.CapAlertShown, "");
    EXPECT_EQ(d.settings.CapWarnShown, "");
  });
}

}  // namespace
}  // namespace sorvik
