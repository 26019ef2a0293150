// The data file: where it lives, loading it once at start and saving snapshots of it.
#include <filesystem>

#include "core/app.h"
#include "core/json_records.h"
#include "core/local_time.h"

namespace sorvik {

namespace {
constexpr unsigned kDirMode = 0755;
constexpr unsigned kFileMode = 0644;
}  // namespace

std::string resolveDataDir(const PlatformPaths& paths, const std::string& overrideDir) {
  if (!overrideDir.empty()) return overrideDir;
  const std::string& base = paths.userConfigDir.empty() ? paths.tempDir : paths.userConfigDir;
  return (std::filesystem::path(base) / "BandwidthMeter").string();
}

std::unique_ptr<App> App::NewApp(AppEnv env) {
  std::unique_ptr<App> app(new App(std::move(env)));
  if (app->load()) app->save();
  return app;
}

bool App::load() {
  env_.fs->createDirectories(dataDir_, kDirMode);
  // A temporary file left by a crash mid-save is never the newest complete state.
  env_.fs->removeFile(dataFile_ + ".tmp");

  persisted loaded;
  std::string bytes;
  const ReadOutcome outcome = env_.fs->readFile(dataFile_, bytes);
  bool parsed = false;
  if (outcome == ReadOutcome::kOk) {
    const nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    parsed = j.is_object();
    if (parsed) readJson(j, loaded, Strictness::kLenient);
  }
  if (outcome != ReadOutcome::kMissing && !parsed) {
    // The first-run save would write the fresh state over a damaged file; keep it aside so
    // years of history can still be recovered by hand.
    env_.fs->renameFile(dataFile_, dataFile_ + ".corrupt-" + compactDateTime(env_.clock->now()));
  }
  const bool wasDefaulted = loaded.settings.StartupDefaulted;
  applyDefaults(loaded.settings);

  MutexLock lock(mu);
  data = std::move(loaded);
  return !wasDefaulted;
}

void App::save() {
  std::string bytes;
  uint64_t seq;
  {
    MutexLock lock(mu);
    JsonWriter w(JsonWriter::Style::kIndented, 1 << 20);
    writeJson(w, data);
    bytes = w.take();
    dirty = false;
    seq = ++snapshotSeq_;
  }
  WriteOutcome outcome;
  {
    MutexLock lock(saveMu_);
    if (seq < writtenSeq_) return;  // a newer snapshot is already in the file
    outcome = env_.fs->replaceFile(dataFile_, bytes, kFileMode);
    if (outcome != WriteOutcome::kFailedBeforeRename) writtenSeq_ = seq;
  }
  if (outcome != WriteOutcome::kOk) {
    // Never lose data to a failed write: the next 15-second check writes the whole file again.
    MutexLock lock(mu);
    dirty = true;
  }
}

bool App::isDirty() {
  MutexLock lock(mu);
  return dirty;
}

std::string App::GetDataPath() const { return dataFile_; }

}  // namespace sorvik
