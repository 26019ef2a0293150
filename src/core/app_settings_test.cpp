// Settings changes through the page's operation, against a real data directory.
#include <gtest/gtest.h>

#include "test_support.h"

namespace sorvik::test {
namespace {

// Records each requested state in `calls`. Once `fail` is set, it reports "permission denied"
// instead of succeeding.
class FailingAutostart : public AutostartEntry {
 public:
  Status setEnabled(bool enabled) override {
    calls.push_back(enabled);
    return fail ? Status::fail("permission denied") : Status::ok();
  }
  bool fail = false;
  std::vector<bool> calls;
};

// Writes the cap, both alert markers and the window size straight into the stored data, bypassing
// `SaveSettings`, which would keep the old markers. It returns the settings as the page would
// receive them.
Settings storedWithMarkers(TestApp& t) {
  t.app->withData([](persisted& d) {
    d.settings.MonthlyCapGB = 300;
    d.settings.CapAlertShown = "2024-03-01";
    d.settings.CapWarnShown = "2024-03-01";
    d.settings.WindowW = 1300;
    d.settings.WindowH = 800;
  });
  return t.app->GetSettings();
}

// Markers are expected to clear only when cap, cycle day or warning percentage differ after
// defaults are applied. A warning of 0 is normalised back to the stored value, so nothing changes.
TEST(SaveSettings, AlertMarkersStayUnlessCapCycleOrWarningChange) {
  struct Case {
    const char* what;
    void (*change)(Settings&);
    bool markersKept;
  } cases[] = {
      {"theme only", [](Settings& s) { s.Theme = "light"; }, true},
      {"markers sent by the page are ignored", [](Settings& s) { s.CapAlertShown = ""; }, true},
      {"cap 300 → 301", [](Settings& s) { s.MonthlyCapGB = 301; }, false},
      {"cycle day", [](Settings& s) { s.CycleStartDay = 5; }, false},
      {"warning percentage", [](Settings& s) { s.CapWarnPct = 90; }, false},
      {"invalid warning normalised to the same 80", [](Settings& s) { s.CapWarnPct = 0; }, true},
  };
  // A fresh directory for each case, so markers cleared by one case cannot affect the next.
  for (const Case& c : cases) {
    TempDir dir;
    TestApp t(dir.path());
    Settings s = storedWithMarkers(t);
    c.change(s);
    ASSERT_TRUE(t.app->SaveSettings(s).isOk()) << c.what;
    const Settings after = t.app->GetSettings();
    EXPECT_EQ(after.CapAlertShown, c.markersKept ? "2024-03-01" : "") << c.what;
    EXPECT_EQ(after.CapWarnShown, c.markersKept ? "2024-03-01" : "") << c.what;
  }
}

// A width of 2000 and maximised are discarded for the stored 1300 and false. The empty accent is
// defaulted to "aurora", and `StartupDefaulted` is forced to true.
TEST(SaveSettings, WindowKeysFromThePageAreIgnoredAndTheFileIsSaved) {
  TempDir dir;
  TestApp t(dir.path());
  Settings s = storedWithMarkers(t);
  s.WindowW = 2000;
  s.WindowMax = true;
  s.Accent = "";
  s.StartupDefaulted = false;
  ASSERT_TRUE(t.app->SaveSettings(s).isOk());
  const Settings after = t.app->GetSettings();
  EXPECT_EQ(after.WindowW, 1300);
  EXPECT_FALSE(after.WindowMax);
  EXPECT_EQ(after.Accent, "aurora");
  EXPECT_TRUE(after.StartupDefaulted);
  // Checks the written file itself, which relies on the indented writer's exact "key": value
  // spacing.
  EXPECT_NE(readFileOrEmpty(dir.file("data.json")).find("\"windowW\": 1300"), std::string::npos);
}

TEST(SaveSettings, LaunchAtSignInFailureIsReportedAfterStoring) {
  TempDir dir;
  FailingAutostart autostart;
  ManualClock clock;
  PosixFileSystem fs;
  AppEnv env;
  env.clock = &clock;
  env.fs = &fs;
  env.dataDirOverride = dir.path();
  env.autostart = &autostart;
  auto app = App::NewApp(env);
  Settings s = app->GetSettings();
  s.LaunchAtStartup = false;
  ASSERT_TRUE(app->SaveSettings(s).isOk());
  s.StartMinimized = false;  // alone, doesn't touch the entry
  ASSERT_TRUE(app->SaveSettings(s).isOk());
  // Only the first save changed `LaunchAtStartup`, so the entry was asked just once, to turn off.
  EXPECT_EQ(autostart.calls, std::vector<bool>{false});

  autostart.fail = true;
  s.LaunchAtStartup = true;
  const Status st = app->SaveSettings(s);
  ASSERT_FALSE(st.isOk());
  EXPECT_EQ(*st.error, "couldn't update Windows startup entry: permission denied");
  // The failure is returned after the settings were stored and saved, so the new value stays in
  // effect.
  EXPECT_TRUE(app->GetSettings().LaunchAtStartup);
}

// Changing only the theme keeps the latency sample. Changing the host empties the samples, while
// `Host` still reports the old address.
TEST(SaveSettings, LatencyHostChangeClearsTheWindowOnly) {
  TempDir dir;
  TestApp t(dir.path());
  t.app->lat.add("1.1.1.1:443", 12);
  Settings s = t.app->GetSettings();
  s.Theme = "light";
  ASSERT_TRUE(t.app->SaveSettings(s).isOk());
  EXPECT_EQ(t.app->lat.stat().Samples.size(), 1u);
  s.LatencyHost = "9.9.9.9:443";
  ASSERT_TRUE(t.app->SaveSettings(s).isOk());
  EXPECT_TRUE(t.app->lat.stat().Samples.empty());
  EXPECT_EQ(t.app->lat.stat().Host, "1.1.1.1:443");
}

}  // namespace
}  // namespace sorvik::test
