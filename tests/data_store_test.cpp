// The data file with real files: first run, damaged and odd files, exact encoding, failed
// writes and overlapping saves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "core/json_records.h"
#include "core/local_time.h"
#include "test_support.h"

namespace sorvik::test {
namespace {

namespace fs = std::filesystem;

// All the tests below use data.json directly inside the TempDir.
std::string dataFile(const TempDir& d) { return d.file("data.json"); }

// Constructing TestApp on an empty folder already writes data.json with first-run settings.
TEST(DataStore, FirstRunWritesFileWithFirstRunSettings) {
  TempDir dir;
  TestApp t(dir.path());
  const std::string text = readFileOrEmpty(dataFile(dir));
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');  // no line break after the final brace
  const Settings s = t.app->GetSettings();
  EXPECT_TRUE(s.LaunchAtStartup);
  EXPECT_TRUE(s.StartMinimized);
  EXPECT_TRUE(s.StartupDefaulted);
  struct stat st;
  ASSERT_EQ(::stat(dataFile(dir).c_str(), &st), 0);
  // Mode 0644 and no leftover .tmp show that the first save finished its whole sequence.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_FALSE(fs::exists(dataFile(dir) + ".tmp"));
}

TEST(DataStore, MissingNestedDirectoryIsCreated) {
  TempDir dir;
  const std::string nested = dir.path() + "/a/b/c";
  TestApp t(nested);
  EXPECT_TRUE(fs::exists(nested + "/data.json"));
  EXPECT_EQ(t.app->GetDataPath(), nested + "/data.json");
}

// A truncated file fails to load, so the program starts over with first-run settings and moves the
// old bytes to a data.json.corrupt- file; only that name prefix is checked.
TEST(DataStore, DamagedFileIsSetAsideNotOverwritten) {
  TempDir dir;
  const std::string damaged = "{\"history\": {\"2024-01-01\": {\"date\": \"2024-01-01\", \"down\": 5";
  writeFile(dataFile(dir), damaged);
  TestApp t(dir.path(), localTime("2024-06-01 10:20:30"));
  // The program starts fresh with first-run settings ...
  EXPECT_TRUE(t.app->GetSettings().LaunchAtStartup);
  // Either no history at all or a first row with no download counted, which allows for a row for
  // today being created at startup.
  EXPECT_TRUE(t.app->GetHistory(1).empty() || t.app->GetHistory(1)[0].Down == 0);
  // ... and the damaged bytes survive beside the new file.
  bool found = false;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("data.json.corrupt-", 0) == 0) {
      found = true;
      EXPECT_EQ(readFileOrEmpty(e.path().string()), damaged);
    }
  }
  EXPECT_TRUE(found);
  // data.json now holds fresh content, not the damaged bytes.
  EXPECT_NE(readFileOrEmpty(dataFile(dir)), damaged);
}

// Each member of the wrong type falls back to its own default without discarding the rest: null
// history becomes empty, "x" in a bucket becomes 0, a string cap becomes 0, a numeric units value
// becomes "bytes", and unknown keys are ignored.
TEST(DataStore, LenientLoadOfOddMembers) {
  TempDir dir;
  writeFile(dataFile(dir), R"({
    "history": null,
    "hourly": {"2024-01-02": [{"down": 1, "up": 2}, {"down": "x", "up": 4}],
               "2024-01-03": [{"down": 18446744073709551615, "up": 9007199254740993}]},
    "settings": {"monthlyCapGB": "lots", "capWarnPct": 90, "units": 7, "theme": "light",
                 "startupDefaulted": true, "launchAtStartup": false, "unknownKey": [1, 2]},
    "speedTests": "nope",
    "extra": {"ignored": true}
  })");
  TestApp t(dir.path());
  persisted d;
  // The data is copied out inside withData, so the checks below run on a snapshot.
  t.app->withData([&](persisted& p) { d = p; });
  EXPECT_TRUE(d.History.empty());
  ASSERT_EQ(d.Hourly.at("2024-01-02").size(), 2u);  // a short day stays as it is
  EXPECT_EQ(d.Hourly.at("2024-01-02")[0], (HourBucket{1, 2}));
  EXPECT_EQ(d.Hourly.at("2024-01-02")[1], (HourBucket{0, 4}));  // wrong type left empty
  // UINT64_MAX and 2^53+1 must come back exactly, which a round trip through double would not
  // give.
  EXPECT_EQ(d.Hourly.at("2024-01-03")[0], (HourBucket{18446744073709551615u, 9007199254740993u}));
  EXPECT_EQ(d.settings.MonthlyCapGB, 0);
  EXPECT_EQ(d.settings.CapWarnPct, 90);
  EXPECT_EQ(d.settings.Units, "bytes");
  EXPECT_EQ(d.settings.Theme, "light");
  EXPECT_FALSE(d.settings.LaunchAtStartup);  // not a first run
  EXPECT_TRUE(d.SpeedTests.empty());
  // Not a first run, so nothing was set aside and the file was not rewritten.
  for (const auto& e : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos);
  }
}

// The app is scoped so that it is destroyed after its save and before the second app reloads the
// same folder.
TEST(DataStore, BigCountersSurviveLoadAndSaveExactly) {
  TempDir dir;
  {
    TestApp t(dir.path());
    t.app->withData([](persisted& d) {
      d.History["2024-05-05"] = {"2024-05-05", 18446744073709551615u, 9007199254740993u};
      // A day with 23 hourly buckets must come back with 23, and the values must be exact.
      d.Hourly["2024-05-05"] = std::vector<HourBucket>(23, HourBucket{9007199254740993u, 1});
    });
    t.app->save();
  }
  TestApp again(dir.path());
  again.app->withData([](persisted& d) {
    EXPECT_EQ(d.History.at("2024-05-05").Down, 18446744073709551615u);
    EXPECT_EQ(d.History.at("2024-05-05").Up, 9007199254740993u);
    ASSERT_EQ(d.Hourly.at("2024-05-05").size(), 23u);
    EXPECT_EQ(d.Hourly.at("2024-05-05")[22].Down, 9007199254740993u);
  });
}

// History keys inserted out of date order come out sorted, settings keep a fixed field order with
// two-space indentation, and an empty speedTests is written as null; renaming or reordering any
// field changes this string.
TEST(DataStore, ExactEncodingOfASmallFixture) {
  persisted p;
  p.History["2024-01-02"] = {"2024-01-02", 10, 20};
  p.History["2024-01-01"] = {"2024-01-01", 1, 2};
  p.Hourly["2024-01-01"] = {{3, 4}};
  applyDefaults(p.settings);
  p.settings.MonthlyCapGB = 300;
  p.settings.WindowW = 1200;
  JsonWriter w(JsonWriter::Style::kIndented);
  writeJson(w, p);
  const std::string expected = R"({
  "history": {
    "2024-01-01": {
      "date": "2024-01-01",
      "down": 1,
      "up": 2
    },
    "2024-01-02": {
      "date": "2024-01-02",
      "down": 10,
      "up": 20
    }
  },
  "hourly": {
    "2024-01-01": [
      {
        "down": 3,
        "up": 4
      }
    ]
  },
  "settings": {
    "monthlyCapGB": 300,
    "capWarnPct": 80,
    "cycleStartDay": 1,
    "alwaysOnTop": false,
    "capAlertShownMonth": "",
    "capWarnShown": "",
    "units": "bytes",
    "interface": "",
    "latencyHost": "1.1.1.1:443",
    "muteNotifications": false,
    "launchAtStartup": true,
    "startMinimized": true,
    "startupDefaulted": true,
    "theme": "dark",
    "accent": "aurora",
    "windowW": 1200
  },
  "speedTests": null
})";
  EXPECT_EQ(w.str(), expected);
}

TEST(DataStore, EmptyStateEncodesEmptyMaps) {
  persisted p;
  JsonWriter w(JsonWriter::Style::kIndented);
  writeJson(w, p);
  // Empty history and hourly maps are written as {}, not null as speedTests is.
  EXPECT_EQ(w.str().rfind("{\n  \"history\": {},\n  \"hourly\": {},\n", 0), 0u) << w.str();
}

TEST(DataStore, FailedWriteKeepsPreviousFileAndStaysDirty) {
  TempDir dir;
  TestApp t(dir.path());
  const std::string before = readFileOrEmpty(dataFile(dir));
  // A directory where the temporary file should go: the save can't create it.
  fs::create_directory(dataFile(dir) + ".tmp");
  t.app->withData([](persisted& d) { d.History["2030-01-01"] = {"2030-01-01", 1, 1}; });
  t.app->save();
  EXPECT_EQ(readFileOrEmpty(dataFile(dir)), before);
  EXPECT_TRUE(t.app->isDirty());  // the next periodic check writes it again
  fs::remove(dataFile(dir) + ".tmp");
  t.app->save();
  EXPECT_NE(readFileOrEmpty(dataFile(dir)).find("2030-01-01"), std::string::npos);
  EXPECT_FALSE(t.app->isDirty());
}

// A symlink at the temporary name must not be written through: the link target keeps its bytes,
// and data.json ends up a regular file holding real data.
TEST(DataStore, PlantedLinkAtTemporaryNameIsNotFollowed) {
  TempDir dir;
  TestApp t(dir.path());
  const std::string victim = dir.file("victim");
  writeFile(victim, "keep me");
  fs::create_symlink(victim, dataFile(dir) + ".tmp");
  t.app->save();
  EXPECT_EQ(readFileOrEmpty(victim), "keep me");
  EXPECT_FALSE(fs::is_symlink(dataFile(dir)));
  EXPECT_NE(readFileOrEmpty(dataFile(dir)).find("\"settings\""), std::string::npos);
}

// A leftover data.json.tmp is deleted at startup, and its content is never loaded.
TEST(DataStore, StaleTemporaryFileIsRemovedAndNeverLoaded) {
  TempDir dir;
  { TestApp first(dir.path()); }
  writeFile(dataFile(dir) + ".tmp", R"({"history": {"1999-01-01": {"date": "1999-01-01", "down": 1, "up": 1}}})");
  TestApp t(dir.path());
  EXPECT_FALSE(fs::exists(dataFile(dir) + ".tmp"));
  t.app->withData([](persisted& d) { EXPECT_EQ(d.History.count("1999-01-01"), 0u); });
}

// 8 threads times 40 rounds gives 320 increments; the reloaded file must show 320, so no save may
// leave an older snapshot on disk after a newer one.
TEST(DataStore, ConcurrentSavesEndWithTheNewestSnapshot) {
  TempDir dir;
  TestApp t(dir.path());
  constexpr int kThreads = 8, kRounds = 40;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int r = 0; r < kRounds; ++r) {
        t.app->withData([&](persisted& d) { d.History["2024-01-01"].Down += 1; });
        t.app->save();
      }
    });
  }
  for (auto& th : threads) th.join();
  TestApp reloaded(dir.path());
  reloaded.app->withData([&](persisted& d) {
    EXPECT_EQ(d.History.at("2024-01-01").Down, static_cast<uint64_t>(kThreads * kRounds));
  });
  EXPECT_FALSE(fs::exists(dataFile(dir) + ".tmp"));
}

}  // namespace
}  // namespace sorvik::test
