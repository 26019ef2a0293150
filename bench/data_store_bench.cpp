// The data file at a realistic size: 400 days of hourly buckets, three years of daily history
// and 50 speed-test results. Measures the snapshot taken under `mu`, the whole save (encode,
// write, fsync, rename, directory fsync) and the load.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/json_records.h"
#include "core/local_time.h"
#include "test_support.h"

namespace sorvik::test {
namespace {

void seed(persisted& d) {
  LocalDate day{2023, 1, 1};
  for (int i = 0; i < 3 * 365; ++i, day = addDays(day, 1)) {
    const std::string key = dateKey(day);
    d.History[key] = {key, 1234567890123ull + i * 7919ull, 98765432101ull + i * 104729ull};
    if (i >= 3 * 365 - 400) {
      std::vector<HourBucket> hours(24);
      for (int h = 0; h < 24; ++h) hours[h] = {51234567ull * (h + 1) + i, 7654321ull * (h + 2) + i};
      d.Hourly[key] = hours;
    }
  }
  for (int i = 0; i < 50; ++i) {
    d.SpeedTests.push_back({1700000000000 + i * 3600000ll, 11.5, 1.25, 512.75, 98.5,
                            123456789ull, {"203.0.113.7", "Example Net", 64500, "Springfield",
                                           "Region", "US", "SFO · San Francisco"}});
  }
}

struct Fixture {
  TempDir dir;
  std::unique_ptr<TestApp> t;
  Fixture() {
    t = std::make_unique<TestApp>(dir.path());
    t->app->withData(seed);
    t->app->save();
  }
};

void BM_SnapshotUnderMu(benchmark::State& state) {
  persisted d;
  seed(d);
  size_t bytes = 0;
  for (auto _ : state) {
    JsonWriter w(JsonWriter::Style::kIndented, 1 << 20);
    writeJson(w, d);
    bytes = w.str().size();
    benchmark::DoNotOptimize(w.str().data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SnapshotUnderMu)->Unit(benchmark::kMicrosecond);

void BM_WholeSave(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) f.t->app->save();
}
BENCHMARK(BM_WholeSave)->Unit(benchmark::kMicrosecond);

void BM_Load(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    TestApp again(f.dir.path());
    benchmark::DoNotOptimize(again.app.get());
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvik::test

BENCHMARK_MAIN();
