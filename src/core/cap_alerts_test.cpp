// Cap alerts end to end: the decision under the data lock, the "cap-alert" event and the system
// notification, recorded by a shell stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "test_support.h"

namespace sorvik {
namespace {

using test::localTime;
using test::RecordingShell;
using test::ScopedTimeZone;
using test::TempDir;
using test::TestApp;

// Binary gigabyte; the expected capBytes of 107374182400 is 100 of these, so a cap's GB are
// counted in units of 2^30 bytes.
constexpr uint64_t kGiB = 1ull << 30;

// Berlin, 17 March 2024 00:00: 16 whole days into the cycle that began on 1 March (day 17 of
// 31), so 15 days are left including today.
class CapAlerts : public testing::Test {
 protected:
  // Members are built in declaration order, so the zone is in force before localTime parses the
  // instant and dir_ exists before the app uses its path.
  CapAlerts() : tz_("Europe/Berlin"), t_(dir_.path(), localTime("2024-03-17 00:00:00")) {
    t_.app->withData([](persisted& d) {
      d.settings.MonthlyCapGB = 100;
      d.settings.CapWarnPct = 80;
      d.settings.CycleStartDay = 1;
    });
    // Handing over the recording shell is what lets events and notifications be observed; the test
    // without a shell covers the other case.
    t_.app->startup(&shell_);
  }

  // Assigns the whole day's entry, so a second call for the same day replaces the figure instead
  // of adding to it; all usage counts as download.
  void setUsedGiB(uint64_t gib, const char* day = "2024-03-10") {
    t_.app->withData([&](persisted& d) { d.History[day] = {day, gib * kGiB, 0}; });
  }

  // Levels of the "cap-alert" events so far.
  std::vector<std::string> alertLevels() {
    std::vector<std::string> out;
    for (const auto& e : shell_.events()) {
      if (e.name != "cap-alert") continue;
      // The searched pattern is 9 characters long, so adding 9 lands on the first character of the
      // level value, which runs to the next quote.
      const size_t at = e.payload.find("\"level\":\"") + 9;
      out.push_back(e.payload.substr(at, e.payload.find('"', at) - at));
    }
    return out;
  }

  std::vector<std::string> notificationTitles() {
    std::vector<std::string> out;
    for (const auto& n : shell_.notifications()) out.push_back(n.title);
    return out;
  }

  Settings settings() { return t_.app->GetSettings(); }
  void check() { t_.app->checkCap(t_.clock.now()); }

  ScopedTimeZone tz_;
  TempDir dir_;
  TestApp t_;
  RecordingShell shell_;
};

using Levels = std::vector<std::string>;

TEST_F(CapAlerts, WarningOnceWithExactPayloadAndNotification) {
  // 50 of 100 GiB is below the 80 % warning: no event and nothing to save.
  setUsedGiB(50);
  check();
  EXPECT_TRUE(alertLevels().empty());
  EXPECT_FALSE(t_.app->isDirty());

  setUsedGiB(85);
  check();
  ASSERT_EQ(shell_.events().size(), 1u);
  const auto event = shell_.events().back();
  EXPECT_EQ(event.name, "cap-alert");
  // projected: 85 GiB / 16 days x 31 days; dailyBudget: 15 GiB left over 15 days.
  EXPECT_EQ(event.payload,
            R"({"level":"warn","cycle":{"key":"2024-03-01","start":"2024-03-01",)"
            R"("end":"2024-03-31","down":91268055040,"up":0,"capBytes":107374182400,"pct":85,)"
            R"("daysElapsed":17,"daysTotal":31,"projected":176831856640,)"
            R"("dailyBudget":1073741824}})");
  ASSERT_EQ(shell_.notifications().size(), 1u);
  const auto note = shell_.notifications().back();
  EXPECT_EQ(note.title, "Approaching data cap");
  // The escaped bytes are the UTF-8 form of the em dash in the format text; 15.0 GB is 100 minus
  // 85 GiB.
  EXPECT_EQ(note.body, "85% of your 100 GB cap used \xE2\x80\x94 15.0 GB left this cycle.");
  // The id carries the clock's nanoseconds, unchanged because the manual clock stood still.
  EXPECT_EQ(note.id, "brimtide-" + std::to_string(unixNanos(t_.clock.now())));
  EXPECT_EQ(settings().CapWarnShown, "2024-03-01");
  EXPECT_EQ(settings().CapAlertShown, "");
  EXPECT_TRUE(t_.app->isDirty());  // the periodic save writes the marker

  // 95 % is still in the warning band, but the marker already holds this cycle's key, so neither
  // call raises anything.
  setUsedGiB(95);
  check();
  check();
  EXPECT_EQ(alertLevels(), Levels{"warn"});
  EXPECT_EQ(notificationTitles().size(), 1u);
}

TEST_F(CapAlerts, ReachedOnceAfterTheWarningAndAgainInTheNextCycle) {
  setUsedGiB(85);
  check();
  setUsedGiB(150);
  // 150 GiB is 150 %: reached fires once; down is 150 x 2^30 = 161061273600 and projected is that
  // over 16 days times 31, 312056217600.
  check();
  check();
  EXPECT_EQ(alertLevels(), (Levels{"warn", "reached"}));
  EXPECT_EQ(shell_.events().back().payload,
            R"({"level":"reached","cycle":{"key":"2024-03-01","start":"2024-03-01",)"
            R"("end":"2024-03-31","down":161061273600,"up":0,"capBytes":107374182400,)"
            R"("pct":150,"daysElapsed":17,"daysTotal":31,"projected":312056217600,)"
            R"("dailyBudget":0}})");
  EXPECT_EQ(notificationTitles(), (Levels{"Approaching data cap", "Data cap reached"}));
  EXPECT_EQ(shell_.notifications().back().body,
            "You've used 150.0 GB of your 100 GB cap this cycle.");
  EXPECT_EQ(settings().CapAlertShown, "2024-03-01");
  EXPECT_EQ(settings().CapWarnShown, "2024-03-01");

  // A new cycle has a new key: both alerts are armed again.
  t_.clock.set(localTime("2024-04-02 12:00:00"));
  // The March entry lies outside the new cycle, so only these 120 GiB count; 120 % goes straight
  // to reached and marks the warning too.
  setUsedGiB(120, "2024-04-01");
  check();
  EXPECT_EQ(alertLevels(), (Levels{"warn", "reached", "reached"}));
  EXPECT_EQ(settings().CapAlertShown, "2024-04-01");
  EXPECT_EQ(settings().CapWarnShown, "2024-04-01");
}

TEST_F(CapAlerts, JumpStraightPastTheCapRaisesOnlyReached) {
  setUsedGiB(10);
  check();
  setUsedGiB(150);
  check();
  setUsedGiB(90);  // usage can't fall within a cycle, but a lower figure must not warn either
  // The warning marker was set along with reached, so 90 % finds it already holding this cycle's
  // key.
  check();
  EXPECT_EQ(alertLevels(), Levels{"reached"});
  EXPECT_EQ(notificationTitles(), Levels{"Data cap reached"});
  EXPECT_EQ(settings().CapWarnShown, "2024-03-01");
}

TEST_F(CapAlerts, MutedStillEmitsTheEventAndMarksTheCycle) {
  // Muting stops only the notification inside notify; the event and the marker come first in
  // checkCap.
  t_.app->withData([](persisted& d) { d.settings.MuteNotifications = true; });
  setUsedGiB(85);
  check();
  EXPECT_EQ(alertLevels(), Levels{"warn"});
  EXPECT_TRUE(shell_.notifications().empty());
  EXPECT_EQ(settings().CapWarnShown, "2024-03-01");
  check();
  EXPECT_EQ(alertLevels(), Levels{"warn"});
}

TEST_F(CapAlerts, NoCapMeansNoCheck) {
  // A cap of zero or below makes checkCap return before computing the cycle, so no marker is set
  // and nothing needs saving.
  t_.app->withData([](persisted& d) { d.settings.MonthlyCapGB = 0; });
  setUsedGiB(5000);
  check();
  EXPECT_TRUE(shell_.events().empty());
  EXPECT_TRUE(shell_.notifications().empty());
  EXPECT_EQ(settings().CapAlertShown, "");
  EXPECT_FALSE(t_.app->isDirty());
}

TEST_F(CapAlerts, ChangingTheCapInSettingsRearmsButOtherChangesDoNot) {
  setUsedGiB(150);
  check();
  Settings s = settings();
  // A change that leaves the cap alone must keep the reached marker in place.
  s.Theme = s.Theme == "dark" ? "light" : "dark";
  ASSERT_TRUE(t_.app->SaveSettings(s).isOk());
  check();
  EXPECT_EQ(alertLevels(), Levels{"reached"});

  s = settings();
  s.MonthlyCapGB = 160;  // 150 of 160 GB: past the warning, below the cap
  ASSERT_TRUE(t_.app->SaveSettings(s).isOk());
  // The expected warning shows that saving a new cap clears both markers; 150 of 160 is 93.75,
  // printed as 94 by %.0f, with 10.0 GB left.
  check();
  EXPECT_EQ(alertLevels(), (Levels{"reached", "warn"}));
  EXPECT_EQ(shell_.notifications().back().body,
            "94% of your 160 GB cap used \xE2\x80\x94 10.0 GB left this cycle.");
}

TEST_F(CapAlerts, ResetHistoryRearmsTheReachedAlert) {
  setUsedGiB(150);
  check();
  // Reset is expected to clear both markers of the current cycle.
  ASSERT_TRUE(t_.app->ResetHistory().isOk());
  EXPECT_EQ(settings().CapAlertShown, "");
  EXPECT_EQ(settings().CapWarnShown, "");
  setUsedGiB(150, "2024-03-17");
  check();
  EXPECT_EQ(alertLevels(), (Levels{"reached", "reached"}));
}

TEST(CapAlertsWithoutShell, MarkersAreKeptButNothingIsShown) {
  ScopedTimeZone tz("Europe/Berlin");
  TempDir dir;
  TestApp t(dir.path(), localTime("2024-03-17 00:00:00"));
  t.app->withData([](persisted& d) {
    d.settings.MonthlyCapGB = 1;
    // 2 GiB against a 1 GB cap is 200 %, so the reached marker is set even with no shell attached.
    d.History["2024-03-16"] = {"2024-03-16", 2 * kGiB, 0};
  });
  t.app->checkCap(t.clock.now());
  t.app->notify("title", "body");  // no shell yet: must not crash
  EXPECT_EQ(t.app->GetSettings().CapAlertShown, "2024-03-01");
}

}  // namespace
}  // namespace sorvik
