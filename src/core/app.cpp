// Construction, the shell's lifecycle callbacks and the background tasks' start.
#include "core/app.h"

#include <filesystem>

#include "core/json_records.h"

namespace sorvik {

namespace {
constexpr int kMinW = 860, kMaxW = 7680, kMinH = 600, kMaxH = 4320;
}  // namespace

App::App(AppEnv env)
    : env_(std::move(env)),
      dataDir_(resolveDataDir(env_.paths, env_.dataDirOverride)),
      dataFile_((std::filesystem::path(dataDir_) / "data.json").string()) {}

App::~App() { stopBackgroundTasks(); }

void App::stopBackgroundTasks() {
  stop_.stop();
  for (auto& t : tasks_) {
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  }
}

void App::emitEvent(std::string_view name, std::string payloadJson) {
  if (Shell* shell = ctx()) shell->emit(name, std::move(payloadJson));
}

void App::startup(Shell* shell) {
  ctx_.store(shell);
  mon.resetSession(env_.clock->now());
  shell->initNotifications();
  const Settings s = GetSettings();
  if (s.AlwaysOnTop) shell->setAlwaysOnTop(true);
  if (s.WindowW >= kMinW && s.WindowW <= kMaxW && s.WindowH >= kMinH && s.WindowH <= kMaxH) {
    shell->setSize({static_cast<int>(s.WindowW), static_cast<int>(s.WindowH)});
    shell->centre();
  }
  if (s.WindowMax) shell->maximise();
  startBackgroundTasks(s);
}

void App::startBackgroundTasks(const Settings& s) {
  tasks_.emplace_back([this, launch = s.LaunchAtStartup] {
    if (env_.autostart) env_.autostart->setEnabled(launch);  // errors ignored at start
  });
  tasks_.emplace_back([this] { pollLoop(); });
  tasks_.emplace_back([this] { latencyLoop(); });
  tasks_.emplace_back([this] { watchUpdates(); });
}

void App::shutdown() {
  // The loops end before the final save, so it holds the newest totals and nothing calls into
  // the shell once it is gone.
  stopBackgroundTasks();
  save();
}

bool App::beforeClose() {
  if (quitting.load()) return false;
  rememberWindow();
  if (Shell* shell = ctx()) shell->hide();
  emitEvent("win-visible", "false");
  return true;
}

void App::onPageReady() {
  if (startHidden_) emitEvent("win-visible", "false");
}

void App::onSecondInstance() {
  if (ctx() == nullptr) return;
  ShowWindow();
}

}  // namespace sorvik
