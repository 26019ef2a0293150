// Cost of the sampling loop's steps: one counter query, one classification load and one whole
// tick (query, bookkeeping under both locks, sample and its JSON), on this machine's adapters
// and inside private namespaces holding 2, 8 and 32 adapters (needs root for those).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "core/app.h"
#include "core/interface_classification.h"
#include "platform/net_counters_linux.h"
#include "test_support.h"

namespace sorvik {
namespace {

// Namespaces with lo plus n-1 ifb devices, made once and removed at exit.
class BenchNamespaces {
 public:
  ~BenchNamespaces() {
    for (const auto& [n, name] : names_) std::system(("ip netns del " + name).c_str());
  }
  // "" when the namespace can't be made.
  std::string withAdapters(int n) {
    auto it = names_.find(n);
    if (it != names_.end()) return it->second;
    const std::string name = "sorvik-bench-" + std::to_string(getpid()) + "-" + std::to_string(n);
    std::string cmd = "ip netns add " + name + " && ip -n " + name + " link set lo up";
    for (int i = 1; i < n; ++i) cmd += " && ip -n " + name + " link add if" + std::to_string(i) + " type ifb";
    if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) {
      std::system(("ip netns del " + name + " >/dev/null 2>&1").c_str());
      return names_[n] = "";
    }
    return names_[n] = name;
  }

 private:
  std::map<int, std::string> names_;
};

BenchNamespaces& namespaces() {
  static BenchNamespaces ns;
  return ns;
}

// Moves the benchmark thread into the namespace for its lifetime (0 = stay on the host).
class InNamespace {
 public:
  InNamespace(benchmark::State& state, int adapters) {
    if (adapters == 0) return;
    const std::string name = namespaces().withAdapters(adapters);
    home_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int fd = name.empty() ? -1 : open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    ok_ = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0) close(fd);
    if (!ok_) state.SkipWithError("needs root and network namespaces");
  }
  ~InNamespace() {
    if (home_ >= 0) {
      setns(home_, CLONE_NEWNET);
      close(home_);
    }
  }
  bool failed() const { return home_ >= 0 && !ok_; }

 private:
  int home_ = -1;
  bool ok_ = false;
};

void BM_ReadCounters(benchmark::State& state) {
  InNamespace ns(state, static_cast<int>(state.range(0)));
  if (ns.failed()) return;
  NetlinkCounterSource source;
  size_t adapters = 0;
  for (auto _ : state) {
    auto r = source.readCounters();
    adapters = r ? r->size() : 0;
    benchmark::DoNotOptimize(r);
  }
  state.counters["adapters"] = static_cast<double>(adapters);
}
BENCHMARK(BM_ReadCounters)->Arg(0)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_LoadIfaceMeta(benchmark::State& state) {
  InNamespace ns(state, static_cast<int>(state.range(0)));
  if (ns.failed()) return;
  LinuxInterfaceTable table;
  size_t adapters = 0;
  for (auto _ : state) {
    auto meta = loadIfaceMeta(table);
    adapters = meta.size();
    benchmark::DoNotOptimize(meta);
  }
  state.counters["adapters"] = static_cast<double>(adapters);
}
BENCHMARK(BM_LoadIfaceMeta)->Arg(0)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_GetInterfaces(benchmark::State& state) {
  test::TempDir dir;
  test::TestApp t(dir.path());
  LinuxInterfaceTable table;
  AppEnv env = t.env;
  env.interfaces = &table;
  std::unique_ptr<App> app = App::NewApp(env);
  for (auto _ : state) benchmark::DoNotOptimize(app->GetInterfaces());
}
BENCHMARK(BM_GetInterfaces)->Unit(benchmark::kMicrosecond);

// One tick a simulated second apart; the classification reload every tenth tick is included,
// as in the running loop.
void BM_Tick(benchmark::State& state) {
  InNamespace ns(state, static_cast<int>(state.range(0)));
  if (ns.failed()) return;
  test::TempDir dir;
  ManualClock clock(test::localTime("2024-03-15 12:00:00"));
  PosixFileSystem fs;
  NetlinkCounterSource counters;
  LinuxInterfaceTable table;
  AppEnv env{&clock, &fs, {}, dir.path(), nullptr, &counters, &table, nullptr};
  std::unique_ptr<App> app = App::NewApp(env);
  TimePoint now = clock.now();
  for (auto _ : state) {
    now += std::chrono::seconds(1);
    app->tick(now);
  }
  state.counters["adapters"] = static_cast<double>(app->GetLastSample().Interfaces.size() + 1);
}
BENCHMARK(BM_Tick)->Arg(0)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvik

BENCHMARK_MAIN();
