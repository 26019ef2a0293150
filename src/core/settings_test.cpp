/*
 * Checks applyDefaults against a default-constructed Settings and against one altered field at a
 * time, and checks that toJson leaves the window keys out while they hold zero or false.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include "core/json_records.h"

namespace sorvik {
namespace {

// A fresh record goes through the first-run branch, so both startup switches come back true;
// MonthlyCapGB has no rule and stays 0.
TEST(ApplyDefaults, EmptyRecordGetsFirstRunDefaults) {
  Settings s;
  applyDefaults(s);
  EXPECT_TRUE(s.LaunchAtStartup);
  EXPECT_TRUE(s.StartMinimized);
  EXPECT_TRUE(s.StartupDefaulted);
  EXPECT_EQ(s.CapWarnPct, 80);
  EXPECT_EQ(s.CycleStartDay, 1);
  EXPECT_EQ(s.Units, "bytes");
  EXPECT_EQ(s.LatencyHost, "1.1.1.1:443");
  EXPECT_EQ(s.Theme, "dark");
  EXPECT_EQ(s.Accent, "aurora");
  EXPECT_EQ(s.MonthlyCapGB, 0);
}

// The cases test both sides of each range: CapWarnPct keeps 1 and 99 but resets 0 and 100 to 80,
// and CycleStartDay keeps 28 but resets 29 and 31 to 1. Units and Theme compare case-sensitively,
// so "Bytes" becomes "bytes" and "Light" becomes "dark".
TEST(ApplyDefaults, NormalisesEachFieldByItsOwnRule) {
  struct Case {
    const char* what;
    void (*set)(Settings&);
    bool (*check)(const Settings&);
  };
  const Case cases[] = {
      {"warn 0", [](Settings& s) { s.CapWarnPct = 0; }, [](const Settings& s) { return s.CapWarnPct == 80; }},
      {"warn 100", [](Settings& s) { s.CapWarnPct = 100; }, [](const Settings& s) { return s.CapWarnPct == 80; }},
      {"warn 1", [](Settings& s) { s.CapWarnPct = 1; }, [](const Settings& s) { return s.CapWarnPct == 1; }},
      {"warn 99", [](Settings& s) { s.CapWarnPct = 99; }, [](const Settings& s) { return s.CapWarnPct == 99; }},
      {"day 0", [](Settings& s) { s.CycleStartDay = 0; }, [](const Settings& s) { return s.CycleStartDay == 1; }},
      {"day 28", [](Settings& s) { s.CycleStartDay = 28; }, [](const Settings& s) { return s.CycleStartDay == 28; }},
      {"day 29", [](Settings& s) { s.CycleStartDay = 29; }, [](const Settings& s) { return s.CycleStartDay == 1; }},
      {"day 31", [](Settings& s) { s.CycleStartDay = 31; }, [](const Settings& s) { return s.CycleStartDay == 1; }},
      {"units Bytes", [](Settings& s) { s.Units = "Bytes"; }, [](const Settings& s) { return s.Units == "bytes"; }},
      {"units bits", [](Settings& s) { s.Units = "bits"; }, [](const Settings& s) { return s.Units == "bits"; }},
      {"theme Light", [](Settings& s) { s.Theme = "Light"; }, [](const Settings& s) { return s.Theme == "dark"; }},
      {"theme system", [](Settings& s) { s.Theme = "system"; }, [](const Settings& s) { return s.Theme == "system"; }},
      {"accent teal", [](Settings& s) { s.Accent = "teal"; }, [](const Settings& s) { return s.Accent == "teal"; }},
      {"host kept", [](Settings& s) { s.LatencyHost = "nope"; }, [](const Settings& s) { return s.LatencyHost == "nope"; }},
      {"cap not clamped", [](Settings& s) { s.MonthlyCapGB = -5; }, [](const Settings& s) { return s.MonthlyCapGB == -5; }},
      {"defaulted keeps switches", [](Settings& s) { s.StartupDefaulted = true; },
       [](const Settings& s) { return !s.LaunchAtStartup && !s.StartMinimized; }},
  };
  // Each case starts from its own default record, so only the field it sets differs; the last case
  // sets StartupDefaulted first, which skips the first-run branch and leaves both switches false.
  for (const Case& c : cases) {
    Settings s;
    c.set(s);
    applyDefaults(s);
    EXPECT_TRUE(c.check(s)) << c.what;
  }
}

// Only the members that were set appear: WindowW 1200 and WindowMax true are written, while
// WindowH, still 0, stays out.
TEST(SettingsJson, WindowKeysLeftOutWhenZero) {
  Settings s;
  applyDefaults(s);
  const std::string json = toJson(s);
  EXPECT_EQ(json.find("windowW"), std::string::npos);
  EXPECT_EQ(json.find("windowH"), std::string::npos);
  EXPECT_EQ(json.find("windowMax"), std::string::npos);
  s.WindowW = 1200;
  s.WindowMax = true;
  const std::string withWindow = toJson(s);
  EXPECT_NE(withWindow.find("\"windowW\":1200"), std::string::npos);
  EXPECT_EQ(withWindow.find("windowH"), std::string::npos);
  EXPECT_NE(withWindow.find("\"windowMax\":true"), std::string::npos);
}

}  // namespace
}  // namespace sorvik
