// The sampling step over a scripted counter source: baseline, new and reset adapters, the
// selection rules, booking across midnight, the hourly prune and session resets.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "core/app.h"
#include "test_support.h"

namespace sorvik {
namespace {

using test::localTime;

// A counter source the test drives by hand: before each tick it sets `next`, and every call
// returns that value until it is changed.
class ScriptedCounters final : public CounterSource {
 public:
  std::optional<std::vector<CounterReading>> readCounters() override { return next; }
  // An empty optional makes the reading fail. The loop at 206 uses this for steps whose counter
  // list is empty.
  std::optional<std::vector<CounterReading>> next;
};

// The adapters of a typical machine: loopback, two uplinks, a container bridge, a down NIC.
class FixedTable final : public InterfaceTable {
 public:
  // Ignores its argument and returns the same five adapters on every call, so the selection rules
  // see one fixed machine in every case.
  std::optional<std::vector<AdapterEntry>> listAdapters(bool) override {
    auto entry = [](std::string name, bool up, bool loopback) {
      AdapterEntry e;
      e.name = std::move(name);
      e.up = up;
      e.loopback = loopback;
      return e;
    };
    // eth1 is the only adapter that is down and lo the only loopback. The cases expect lo never to
    // appear in a sample and eth1 to be listed but uncounted unless selected.
    return std::vector<AdapterEntry>{entry("lo", true, true), entry("eth0", true, false),
                                     entry("wlan0", true, false), entry("docker0", true, false),
                                     entry("eth1", false, false)};
  }
  // Only docker0 and eth0 have details here. Under the automatic rule the cases expect docker0,
  // described as a virtual bridge, to be listed but not counted.
  std::map<std::string, adapterDetail> adapterDetails() override {
    return {{"docker0", {"Virtual bridge", false}}, {"eth0", {"Ethernet adapter", false}}};
  }
};

// One scripted reading: where the clock stands, what the counters show, and what sample the app
// should publish afterwards.
struct Step {
  const char* at;                       // local time of the reading
  std::vector<CounterReading> counters;
  std::string sample;  // "" = no new sample; else "name[*]=down/up ..." (* counted), bytes in 1 s
  // Expected `SessionDown` of the published sample. It is checked only when `sample` is non-empty.
  uint64_t sessionDown = 0;
  bool resetBefore = false;  // ResetSession half a second before the reading
};

struct Case {
  const char* name;
  std::string selected;  // the Interface setting
  // Optional edit of the stored data. It runs after the Interface setting is saved and before the
  // first step. A null function leaves the data as loaded.
  std::function<void(persisted&)> seed;
  std::vector<Step> steps;
  std::string history;  // "day=down/up ..." after the last step
  std::string hourly;   // "day:size[hour=down/up ...] ..." (non-zero hours only)
};

// Renders the sample's interfaces in the order the app listed them, separated by spaces. Rates are
// cut to whole numbers, so 199.9 prints as 199.
std::string describe(const LiveSample& s) {
  std::ostringstream out;
  for (const IfaceRate& r : s.Interfaces) {
    out << (out.tellp() > 0 ? " " : "") << r.Name << (r.Counted ? "*" : "") << "="
        << static_cast<uint64_t>(r.DownBps) << "/" << static_cast<uint64_t>(r.UpBps);
  }
  return out.str();
}

// Days come out in key order because `History` is iterated as a map. For example, "2023-02-08=1/0
// 2024-03-15=1/1".
std::string describeHistory(const persisted& d) {
  std::ostringstream out;
  for (const auto& [day, t] : d.History) {
    out << (out.tellp() > 0 ? " " : "") << day << "=" << t.Down << "/" << t.Up;
  }
  return out.str();
}

// Prints each day's bucket count and only the hours with traffic, by index. A day with all hours
// zero still appears, as "2024-03-15:24[]" in the loopback case.
std::string describeHourly(const persisted& d) {
  std::ostringstream out;
  for (const auto& [day, hours] : d.Hourly) {
    out << (out.tellp() > 0 ? " " : "") << day << ":" << hours.size() << "[";
    bool firstHour = true;
    for (size_t h = 0; h < hours.size(); ++h) {
      if (hours[h].Down == 0 && hours[h].Up == 0) continue;
      out << (firstHour ? "" : " ") << h << "=" << hours[h].Down << "/" << hours[h].Up;
      firstHour = false;
    }
    out << "]";
  }
  return out.str();
}

// Makes n empty hour buckets with only `Down` set at `hour`. The hour must be below n, so
// hoursWith(23, 22, 9) fills the last bucket of a 23-hour day.
std::vector<HourBucket> hoursWith(size_t n, size_t hour, uint64_t down) {
  std::vector<HourBucket> v(n);
  v[hour].Down = down;
  return v;
}

// Built once on first use. In the first case, readings 100/50 then 300/80 yield one sample of
// 200/30 bytes, booked to hour 14 of 2024-03-15.
const std::vector<Case>& cases() {
  static const std::vector<Case> kCases = {
      {"first reading only sets the baseline", "", nullptr,
       {{"2024-03-15 14:30:00", {{"eth0", 100, 50}}, ""},
        {"2024-03-15 14:30:01", {{"eth0", 300, 80}}, "eth0*=200/30", 200}},
       "2024-03-15=200/30", "2024-03-15:24[14=200/30]"},
      {"loopback neither listed nor counted; virtual and down not counted", "", nullptr,
       {{"2024-03-15 14:30:00", {{"lo", 0, 0}, {"eth0", 0, 0}, {"docker0", 0, 0}, {"eth1", 0, 0}}, ""},
        {"2024-03-15 14:30:01", {{"lo", 9, 9}, {"eth0", 5, 6}, {"docker0", 7, 8}, {"eth1", 1, 1}},
         "eth0*=5/6 docker0=7/8 eth1=1/1", 5}},
       "2024-03-15=5/6", "2024-03-15:24[14=5/6]"},
      {"adapter turning up mid-run is measured from its second reading", "", nullptr,
       {{"2024-03-15 14:30:00", {{"eth0", 0, 0}}, ""},
        {"2024-03-15 14:30:01", {{"eth0", 10, 1}, {"wlan0", 500, 500}}, "eth0*=10/1 wlan0*=0/0", 10},
        {"2024-03-15 14:30:02", {{"eth0", 20, 2}, {"wlan0", 600, 550}}, "eth0*=10/1 wlan0*=100/50", 120}},
       "2024-03-15=120/52", "2024-03-15:24[14=120/52]"},
      {"a counter that went down skips that adapter for one reading", "", nullptr,
       {{"2024-03-15 14:30:00", {{"eth0", 1000, 1000}, {"wlan0", 0, 0}}, ""},
        {"2024-03-15 14:30:01", {{"eth0", 10, 2000}, {"wlan0", 5, 5}}, "eth0*=0/0 wlan0*=5/5", 5},
        {"2024-03-15 14:30:02", {{"eth0", 30, 2010}, {"wlan0", 5, 5}}, "eth0*=20/10 wlan0*=0/0", 25}},
       "2024-03-15=25/15", "2024-03-15:24[14=25/15]"},
      {"a selected virtual adapter is the only one counted", "docker0", nullptr,
       {{"2024-03-15 14:30:00", {{"eth0", 0, 0}, {"docker0", 0, 0}}, ""},
        {"2024-03-15 14:30:01", {{"eth0", 5, 5}, {"docker0", 7, 8}}, "docker0*=7/8 eth0=5/5", 7}},
       "2024-03-15=7/8", "2024-03-15:24[14=7/8]"},
      {"a selected adapter that is down is counted", "eth1", nullptr,
       {{"2024-03-15 14:30:00", {{"eth0", 0, 0}, {"eth1", 0, 0}}, ""},
        {"2024-03-15 14:30:01", {{"eth0", 5, 5}, {"eth1", 3, 4}}, "eth1*=3/4 eth0=5/5", 3}},
       "2024-03-15=3/4", "2024-03-15:24[14=3/4]"},
      {"selecting the loopback counts nothing", "lo", nullptr,
       {{"2024-03-15 14:30:00", {{"lo", 0, 0}, {"eth0", 0, 0}}, ""},
        {"2024-03-15 14:30:01", {{"lo", 9, 9}, {"eth0", 5, 5}}, "eth0=5/5", 0}},
       "2024-03-15=0/0", "2024-03-15:24[]"},
      {"an absent selection falls back to the automatic rule", "wwan0", nullptr,
       {{"2024-03-15 14:30:00", {{"eth0", 0, 0}, {"docker0", 0, 0}}, ""},
        {"2024-03-15 14:30:01", {{"eth0", 5, 5}, {"docker0", 7, 8}}, "eth0*=5/5 docker0=7/8", 5}},
       "2024-03-15=5/5", "2024-03-15:24[14=5/5]"},
      {"the reading at midnight books the interval to the new day's hour 0", "", nullptr,
       {{"2024-03-30 23:59:59", {{"eth0", 0, 0}}, ""},
        {"2024-03-31 00:00:00", {{"eth0", 40, 4}}, "eth0*=40/4", 40},
        {"2024-03-31 00:00:01", {{"eth0", 50, 5}}, "eth0*=10/1", 50}},
       "2024-03-31=50/5", "2024-03-31:24[0=50/5]"},
      {"hourly days older than 400 days go at minute 0 second 0", "",
       [](persisted& d) {
         d.Hourly["2023-02-08"] = hoursWith(24, 3, 1);  // 401 days before 2024-03-15
         d.Hourly["2023-02-09"] = hoursWith(24, 3, 2);  // exactly 400 days before: kept
         // The daily total of the pruned day is expected to survive: the prune at 14:00:00 removes
         // only the `Hourly` entry.
         d.History["2023-02-08"] = {"2023-02-08", 1, 0};
       },
       {{"2024-03-15 13:59:59", {{"eth0", 0, 0}}, ""},
        {"2024-03-15 14:00:00", {{"eth0", 1, 1}}, "eth0*=1/1", 1}},
       "2023-02-08=1/0 2024-03-15=1/1", "2023-02-09:24[3=2/0] 2024-03-15:24[14=1/1]"},
      {"nothing is pruned a second after the hour", "",
       [](persisted& d) { d.Hourly["2023-02-08"] = hoursWith(24, 3, 1); },
       {{"2024-03-15 14:00:00", {{"eth0", 0, 0}}, ""},
        {"2024-03-15 14:00:01", {{"eth0", 1, 1}}, "eth0*=1/1", 1}},
       "2024-03-15=1/1", "2023-02-08:24[3=1/0] 2024-03-15:24[14=1/1]"},
      {"a day stored with 23 hours is widened to 24", "",
       [](persisted& d) { d.Hourly["2024-03-15"] = hoursWith(23, 22, 9); },
       {{"2024-03-15 23:10:00", {{"eth0", 0, 0}}, ""},
        {"2024-03-15 23:10:01", {{"eth0", 3, 0}}, "eth0*=3/0", 3}},
       "2024-03-15=3/0", "2024-03-15:24[22=9/0 23=3/0]"},
      {"a session reset starts the totals again", "", nullptr,
       {{"2024-03-15 14:30:00", {{"eth0", 0, 0}}, ""},
        {"2024-03-15 14:30:01", {{"eth0", 100, 10}}, "eth0*=100/10", 100},
        {"2024-03-15 14:30:02", {{"eth0", 130, 20}}, "eth0*=30/10", 30, true}},
       "2024-03-15=130/20", "2024-03-15:24[14=130/20]"},
      {"an empty or failed reading changes nothing", "", nullptr,
       {{"2024-03-15 14:30:00", {{"eth0", 0, 0}}, ""},
        {"2024-03-15 14:30:01", {}, ""},
        {"2024-03-15 14:30:02", {{"eth0", 40, 20}}, "eth0*=20/10", 40}},
       "2024-03-15=40/20", "2024-03-15:24[14=40/20]"},
  };
  return kCases;
}

// Each case runs against a fresh data directory, clock and app, so no booked totals or baselines
// carry over between cases.
TEST(TickTest, BooksReadingsAsScripted) {
  // The zone is fixed so that every `localTime` string maps to the same instant on any machine.
  // The midnight case also crosses into 2024-03-31, a daylight-saving day here.
  test::ScopedTimeZone tz("Europe/Berlin");  // 2024-03-31 is a daylight-saving day there
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    ManualClock clock(localTime("2024-03-15 12:00:00"));
    PosixFileSystem fs;
    ScriptedCounters counters;
    FixedTable table;
    AppEnv env;
    env.clock = &clock;
    env.fs = &fs;
    env.dataDirOverride = dir.path();
    env.counters = &counters;
    env.interfaces = &table;
    std::unique_ptr<App> app = App::NewApp(env);
    Settings s = app->GetSettings();
    // The selection goes through `SaveSettings`, the same path the page uses, so it is stored
    // exactly as the app would store it.
    s.Interface = c.selected;
    ASSERT_TRUE(app->SaveSettings(s).isOk());
    // The seed runs after the settings save, so the stored data it edits already includes the
    // saved settings.
    app->withData([&](persisted& d) {
      if (c.seed) c.seed(d);
    });

    // Timestamp of the last expected sample. It starts at 0 because no sample exists before the
    // first reading, so steps that publish nothing must leave it unchanged.
    int64_t lastStamp = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.at);
      const TimePoint t = localTime(step.at);
      if (step.resetBefore) {
        // The clock is set half a second before the reading, so the new session is expected to
        // start at t − 500 ms, which 217 checks.
        clock.set(t - std::chrono::milliseconds(500));
        app->ResetSession();
      }
      clock.set(t);
      counters.next = step.counters;
      // An empty counter list in a step means a failed read. `next` becomes nullopt instead of an
      // empty vector.
      if (step.counters.empty()) counters.next.reset();
      // The clock and the argument are set to the same instant, so the booking does not depend on
      // which of the two `tick` reads.
      app->tick(t);
      const LiveSample got = app->GetLastSample();
      if (step.sample.empty()) {
        EXPECT_EQ(got.Timestamp, lastStamp) << "no sample expected";
        continue;
      }
      EXPECT_EQ(got.Timestamp, unixMillis(t));
      EXPECT_EQ(describe(got), step.sample);
      EXPECT_EQ(got.SessionDown, step.sessionDown);
      if (step.resetBefore) {
        EXPECT_EQ(got.SessionStart, unixMillis(t) - 500);
      }
      lastStamp = got.Timestamp;
    }
    // History and hourly buckets are compared once, after all steps, so they reflect every reading
    // of the case together with any prune.
    app->withData([&](persisted& d) {
      EXPECT_EQ(describeHistory(d), c.history);
      EXPECT_EQ(describeHourly(d), c.hourly);
    });
  }
}

// The day's history is seeded with 1000/100, and upload always reads half of download. Down: 1000
// + 400 + 200 = 1600. Up: 100 + 200 + 100 = 400.
TEST(TickTest, SampleCarriesRatesPeaksAndTodayTotals) {
  test::TempDir dir;
  ManualClock clock(localTime("2024-03-15 12:00:00"));
  PosixFileSystem fs;
  ScriptedCounters counters;
  FixedTable table;
  // AppEnv is filled by position, so this list must follow the order of its fields.
  AppEnv env{&clock, &fs, {}, dir.path(), nullptr, &counters, &table, nullptr};
  std::unique_ptr<App> app = App::NewApp(env);
  app->withData([](persisted& d) { d.History["2024-03-15"] = {"2024-03-15", 1000, 100}; });
  const TimePoint t0 = localTime("2024-03-15 12:00:00");
  const std::vector<std::pair<std::chrono::milliseconds, uint64_t>> readings = {
      {std::chrono::milliseconds(0), 0}, {std::chrono::milliseconds(500), 400},
      {std::chrono::milliseconds(2500), 600}};
  for (const auto& [offset, recv] : readings) {
    counters.next = std::vector<CounterReading>{{"eth0", recv, recv / 2}};
    app->tick(t0 + offset);
  }
  const LiveSample s = app->GetLastSample();
  // The last interval is 2 s long (0.5 s to 2.5 s). The peak comes from the earlier 0.5 s
  // interval.
  EXPECT_DOUBLE_EQ(s.DownloadBps, 100);  // 200 bytes over 2 s
  EXPECT_DOUBLE_EQ(s.UploadBps, 50);
  EXPECT_DOUBLE_EQ(s.PeakDown, 800);  // 400 bytes over 0.5 s
  EXPECT_DOUBLE_EQ(s.PeakUp, 400);
  EXPECT_EQ(s.TotalDown, 1600u);
  EXPECT_EQ(s.TotalUp, 400u);
  // The booked readings have not been written yet, so the data stays marked for the next save.
  EXPECT_TRUE(app->isDirty());
}

// `TestApp` supplies no counter source, so a tick can never form a baseline or publish a sample.
TEST(TickTest, NoSampleBeforeTheFirstReading) {
  test::TempDir dir;
  test::TestApp t(dir.path(), localTime("2024-03-15 12:00:00"));
  EXPECT_EQ(t.app->GetLastSample().Timestamp, 0);
  t.app->tick(localTime("2024-03-15 12:00:01"));  // no counter source at all
  EXPECT_EQ(t.app->GetLastSample().Timestamp, 0);
}

TEST(TickerTest, KeepsAtMostOneWaitingTick) {
  using std::chrono::seconds;
  const TimePoint base = localTime("2024-03-15 12:00:00");
  // One-second ticks starting at `base`. Advancing after a long run moves `next` to the latest
  // whole tick not after the current time: 4.5 s gives 4 s, while 4.6 s, already past 4, gives 5.
  Ticker t(base, seconds(1));
  EXPECT_FALSE(t.due(base - std::chrono::nanoseconds(1)));
  EXPECT_TRUE(t.due(base));
  t.advance(base + std::chrono::milliseconds(300));
  EXPECT_EQ(t.next(), base + seconds(1));
  t.advance(base + std::chrono::milliseconds(4500));  // the tick at +1 ran until +4.5
  EXPECT_EQ(t.next(), base + seconds(4));             // one waits, +2 and +3 are dropped
  t.advance(base + std::chrono::milliseconds(4600));
  EXPECT_EQ(t.next(), base + seconds(5));
}

}  // namespace
}  // namespace sorvik
