// Cost of the history reads that page calls make while the sampling loop waits for `mu`:
// the summary, twelve months and the cycle figures over 3 years of days and 400 days of hours.
// "LockHeld" variants time the part done under `mu` alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/app.h"
#include "core/local_time.h"
#include "test_support.h"

namespace sorvik {
namespace {

using test::localTime;
using test::ScopedTimeZone;
using test::TempDir;
using test::TestApp;

struct Fixture {
  Fixture() : tz("Europe/Berlin"), t(dir.path(), localTime("2024-03-15 14:30:00")) {
    const LocalDate today = localDate(t.clock.now());
    t.app->withData([&](persisted& d) {
      d.settings.MonthlyCapGB = 500;
      for (int i = 0; i < 3 * 365; ++i) {
        const std::string key = dateKey(addDays(today, -i));
        d.History[key] = {key, 1'000'000'000ull + i, 100'000'000ull + i};
        if (i < 400) d.Hourly[key] = std::vector<HourBucket>(24, HourBucket{40'000'000, 4'000'000});
      }
    });
  }
  ScopedTimeZone tz;
  TempDir dir;
  TestApp t;
};

Fixture& fixture() {
  static Fixture* f = new Fixture;
  return *f;
}

// Runs `call` back to back while another thread, standing in for the sampling loop, keeps
// taking `mu`; reports how long that thread had to wait for it (mean and worst), which is what
// a page call's hold of `mu` costs the once-a-second sample.
template <class Call>
void withSamplerWaits(benchmark::State& state, Call call) {
  App& app = *fixture().t.app;
  std::atomic<bool> done{false};
  std::chrono::nanoseconds worst{0}, total{0};
  int64_t takes = 0;
  std::thread sampler([&] {
    while (!done.load()) {
      const auto t0 = std::chrono::steady_clock::now();
      app.mu.lock();
      const auto waited = std::chrono::steady_clock::now() - t0;
      app.mu.unlock();
      worst = std::max(worst, std::chrono::duration_cast<std::chrono::nanoseconds>(waited));
      total += waited;
      ++takes;
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  for (auto _ : state) call(app);
  done = true;
  sampler.join();
  state.counters["samplerWaitMeanUs"] = takes ? total.count() / 1e3 / takes : 0;
  state.counters["samplerWaitMaxUs"] = worst.count() / 1e3;
}

void BM_GetSummaryWithSampler(benchmark::State& state) {
  withSamplerWaits(state, [](App& app) { benchmark::DoNotOptimize(app.GetSummary()); });
}
BENCHMARK(BM_GetSummaryWithSampler)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetMonthly12WithSampler(benchmark::State& state) {
  withSamplerWaits(state, [](App& app) { benchmark::DoNotOptimize(app.GetMonthly(12)); });
}
BENCHMARK(BM_GetMonthly12WithSampler)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CycleLockedWithSampler(benchmark::State& state) {
  const TimePoint now = fixture().t.clock.now();
  withSamplerWaits(state, [now](App& app) {
    MutexLock lock(app.mu);
    benchmark::DoNotOptimize(app.cycleLocked(now));
  });
}
BENCHMARK(BM_CycleLockedWithSampler)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetSummary(benchmark::State& state) {
  App& app = *fixture().t.app;
  for (auto _ : state) benchmark::DoNotOptimize(app.GetSummary());
}
BENCHMARK(BM_GetSummary)->Unit(benchmark::kMicrosecond);

void BM_GetMonthly12(benchmark::State& state) {
  App& app = *fixture().t.app;
  for (auto _ : state) benchmark::DoNotOptimize(app.GetMonthly(12));
}
BENCHMARK(BM_GetMonthly12)->Unit(benchmark::kMicrosecond);

void BM_GetHistory90(benchmark::State& state) {
  App& app = *fixture().t.app;
  for (auto _ : state) benchmark::DoNotOptimize(app.GetHistory(90));
}
BENCHMARK(BM_GetHistory90)->Unit(benchmark::kMicrosecond);

void BM_GetHourlyRange28(benchmark::State& state) {
  App& app = *fixture().t.app;
  for (auto _ : state) benchmark::DoNotOptimize(app.GetHourlyRange(28));
}
BENCHMARK(BM_GetHourlyRange28)->Unit(benchmark::kMicrosecond);

// cycleLocked is all work under the lock: this is its hold time.
void BM_CycleLockedLockHeld(benchmark::State& state) {
  Fixture& f = fixture();
  const TimePoint now = f.t.clock.now();
  for (auto _ : state) {
    MutexLock lock(f.t.app->mu);
    benchmark::DoNotOptimize(f.t.app->cycleLocked(now));
  }
}
BENCHMARK(BM_CycleLockedLockHeld)->Unit(benchmark::kMicrosecond);

void BM_CheckCap(benchmark::State& state) {
  Fixture& f = fixture();
  const TimePoint now = f.t.clock.now();
  for (auto _ : state) f.t.app->checkCap(now);  // alerts already raised after the first call
}
BENCHMARK(BM_CheckCap)->Unit(benchmark::kMicrosecond);

void BM_ExportCsvBytes(benchmark::State& state) {
  App& app = *fixture().t.app;
  for (auto _ : state) benchmark::DoNotOptimize(app.historyCsv());
}
BENCHMARK(BM_ExportCsvBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvik

BENCHMARK_MAIN();
