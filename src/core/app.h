// The application object: owns every piece of state of the running program. Its upper-case
// methods are the operations the page calls (any thread, concurrently); its lower-case methods
// are the lifecycle callbacks and background loops. Lock rules: `mu` guards `data` and `dirty`
// and is never held together with another lock of App; `mon` and `lat` have their own locks,
// each taken alone; events, notifications and disk writes happen with no lock held.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/latency.h"
#include "core/monitor.h"
#include "core/mutex.h"
#include "core/records.h"
#include "core/result.h"
#include "core/shell.h"
#include "core/stop_signal.h"
#include "platform/autostart.h"
#include "platform/file_system.h"
#include "platform/net_counters.h"

namespace sorvik {

inline constexpr char kAppTitle[] = "Sorvik Bandwidth Meter";
inline constexpr char kAppVersion[] = "2.2.1";

// What the platform layer hands the core. Every pointer outlives the App.
struct AppEnv {
  const Clock* clock = nullptr;
  FileSystem* fs = nullptr;
  PlatformPaths paths;
  std::string dataDirOverride;  // the BRIMTIDE_DATA_DIR value, "" when unset
  AutostartEntry* autostart = nullptr;
  CounterSource* counters = nullptr;
  InterfaceTable* interfaces = nullptr;
  TcpProber* prober = nullptr;
};

// The compact widget's mode and the geometry to restore. Guarded by `compactMu` of App.
struct compactState {
  bool on = false;
  int64_t prevW = 0;
  int64_t prevH = 0;
  bool prevMaxed = false;
};

class App {
 public:
  static std::unique_ptr<App> NewApp(AppEnv env);
  ~App();

  // ---- Operations bound to the page --------------------------------------------------------
  Status CancelSpeedTest();
  Status ClearSpeedTests();
  Result<std::string> ExportCSV();
  Result<AppsReport> GetAppUsage(const std::string& rangeKey, const std::string& network);
  Result<ConnInfo> GetConnectionInfo();
  std::string GetDataPath() const;
  std::vector<DayTotal> GetHistory(int64_t days) EXCLUDES(mu);
  HourDay GetHourlyDay(const std::string& date) EXCLUDES(mu);
  std::vector<HourDay> GetHourlyRange(int64_t days) EXCLUDES(mu);
  std::vector<InterfaceInfo> GetInterfaces();
  LiveSample GetLastSample();
  std::vector<MonthTotal> GetMonthly(int64_t months) EXCLUDES(mu);
  double GetMonthlyTotalGB() EXCLUDES(mu);
  Settings GetSettings() EXCLUDES(mu);
  std::vector<SpeedTestResult> GetSpeedTests() EXCLUDES(mu);
  Summary GetSummary() EXCLUDES(mu);
  UpdateStatus GetUpdateStatus();
  bool IsCompact();
  Status OpenDataFolder();
  Status OpenFileLocation(const std::string& path);
  Status OpenUpdatePage();
  Status Quit();
  Status ResetHistory();
  Status ResetSession();
  Result<SpeedTestResult> RunSpeedTest();
  Status SaveSettings(Settings incoming) EXCLUDES(mu);
  Status SetCompact(bool on);
  Status ShowWindow();

  // The CSV export's bytes and default file name, shared by the save dialog and the browser
  // mode's download.
  std::string historyCsv() EXCLUDES(mu);
  std::string defaultExportName();

  // ---- Lifecycle (called by the shell) ------------------------------------------------------
  void startup(Shell* ctx);
  void shutdown();
  bool beforeClose();
  void onPageReady();
  void onSecondInstance();
  void setStartHidden(bool hidden) { startHidden_ = hidden; }
  bool startHidden() const { return startHidden_; }
  void setTray(Tray* tray) { tray_.store(tray); }

  // ---- Background loops and their steps -----------------------------------------------------
  void pollLoop();
  void latencyLoop();
  void watchUpdates();
  void tick(TimePoint now);
  void pruneHourlyLocked(TimePoint now) REQUIRES(mu);
  void checkCap(TimePoint now) EXCLUDES(mu);
  cycleInfo cycleLocked(TimePoint t) REQUIRES(mu);
  void notify(const std::string& title, const std::string& body) EXCLUDES(mu);
  void rememberWindow() EXCLUDES(mu);
  void resetSession();
  void trayQuit();

  // ---- Data store ---------------------------------------------------------------------------
  bool load();  // true on a first run; only before other threads exist
  void save() EXCLUDES(mu, saveMu_);
  bool isDirty() EXCLUDES(mu);
  const std::string& dataDir() const { return dataDir_; }
  const Clock& clock() const { return *env_.clock; }
  Shell* ctx() const { return ctx_.load(); }

  // Runs `fn` with the stored data under `mu` (tests and benchmarks seed history with it).
  template <class Fn>
  void withData(Fn&& fn) EXCLUDES(mu) {
    MutexLock lock(mu);
    fn(data);
  }

  std::atomic<bool> trayReady{false};
  std::atomic<bool> quitting{false};

 private:
  explicit App(AppEnv env);
  void emitEvent(std::string_view name, std::string payloadJson);
  // Steps of `tick` after the booking: totals, latency, `last`, event, tooltip, cap check.
  void publishSample(TimePoint now, int localSecond, LiveSample s, const DayTotal& today,
                     const std::string& units) EXCLUDES(mu);
  void startBackgroundTasks(const Settings& s);
  void stopBackgroundTasks();
  std::vector<DayTotal> historySnapshot() EXCLUDES(mu);  // every day, sorted by date

  AppEnv env_;
  std::atomic<Shell*> ctx_{nullptr};
  std::atomic<Tray*> tray_{nullptr};
  std::string dataDir_;
  std::string dataFile_;

 public:
  Mutex mu;
  persisted data GUARDED_BY(mu);
  bool dirty GUARDED_BY(mu) = false;
  monitor mon;
  latencyTracker lat;

 private:
  Mutex compactMu_;  // serialises SetCompact; never held together with `mu`
  compactState compact GUARDED_BY(compactMu_);
  std::atomic<bool> compactOn_{false};  // readable without taking compactMu_

  // Saves are serialised so that the newest snapshot is the one that ends in the file.
  Mutex saveMu_;
  uint64_t snapshotSeq_ GUARDED_BY(mu) = 0;
  uint64_t writtenSeq_ GUARDED_BY(saveMu_) = 0;

  bool startHidden_ = false;
  StopSignal stop_;
  std::vector<std::thread> tasks_;
};

// The data directory: the override when set, else "BandwidthMeter" in the user's configuration
// folder, else in the temporary directory.
std::string resolveDataDir(const PlatformPaths& paths, const std::string& overrideDir);

}  // namespace sorvik
