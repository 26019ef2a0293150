// Window management: the compact widget, showing, remembering geometry and quitting.
#include "core/app.h"

namespace sorvik {

namespace {
// While compact, this size is both the minimum and the actual size, so the widget cannot be
// resized smaller.
constexpr WindowSize kCompactSize{300, 132};
constexpr WindowSize kDashboardMin{860, 600};
constexpr WindowSize kDashboardDefault{1100, 720};

bool isBlocked() { return false; }  // the update gate arrives with the update check
}  // namespace

// Does nothing when already in the requested state. Entering compact remembers whether the window
// was maximised and its size, then shrinks the window and pins it on top. Leaving restores the
// size, centres it and maximises it again if it was maximised. A remembered 800×700 is below the
// dashboard minimum, so the window opens at 1100×720 instead.
Status App::SetCompact(bool on) {
  Shell* shell = ctx();
  bool emitted = false;
  {
    MutexLock lock(compactMu_);
    if (on == compact.on) return Status::ok();
    if (on && isBlocked()) return Status::ok();
    if (shell != nullptr && on) {
      compact.prevMaxed = shell->isMaximised();
      if (compact.prevMaxed) shell->unmaximise();
      const WindowSize s = shell->size();
      compact.prevW = s.width;
      compact.prevH = s.height;
      shell->setMinSize(kCompactSize);
      shell->setSize(kCompactSize);
      shell->setAlwaysOnTop(true);
    } else if (shell != nullptr) {
      WindowSize s{static_cast<int>(compact.prevW), static_cast<int>(compact.prevH)};
      if (s.width < kDashboardMin.width || s.height < kDashboardMin.height) s = kDashboardDefault;
      shell->setMinSize(kDashboardMin);
      shell->setSize(s);
      shell->centre();
      if (compact.prevMaxed) shell->maximise();
    }
    compact.on = on;
    compactOn_.store(on);
    emitted = true;
  }
  // Runs after `compactMu_` is released, because `GetSettings` takes `mu`. The setting then
  // replaces the pin that compact mode forced.
  if (!on && shell != nullptr) shell->setAlwaysOnTop(GetSettings().AlwaysOnTop);
  if (emitted) emitEvent("compact-changed", on ? "true" : "false");
  return Status::ok();
}

// An atomic copy of the compact state, so callers such as `SaveSettings` and `rememberWindow`
// never take `compactMu_`.
bool App::IsCompact() { return compactOn_.load(); }

Status App::ShowWindow() {
  if (Shell* shell = ctx()) {
    shell->show();
    shell->unminimise();
  }
  emitEvent("win-visible", "true");
  return Status::ok();
}

// The maximised flag is stored each time. The size is stored only when the window is neither
// maximised nor minimised and at least 860×600. Marking the data dirty leaves the write to the
// next save.
void App::rememberWindow() {
  Shell* shell = ctx();
  if (shell == nullptr || IsCompact()) return;  // the widget's size is never remembered
  const bool maxed = shell->isMaximised();
  WindowSize s{};
  const bool readSize = !maxed && !shell->isMinimised();
  if (readSize) s = shell->size();
  MutexLock lock(mu);
  data.settings.WindowMax = maxed;
  if (readSize && s.width >= kDashboardMin.width && s.height >= kDashboardMin.height) {
    data.settings.WindowW = s.width;
    data.settings.WindowH = s.height;
  }
  dirty = true;
}

// Geometry is remembered before the save, so the save writes it. The tray is told to quit only
// once it is ready; the window shell quits last.
Status App::Quit() {
  rememberWindow();
  quitting.store(true);
  save();
  if (trayReady.load()) {
    if (Tray* tray = tray_.load()) tray->quit();
  }
  if (Shell* shell = ctx()) shell->quit();
  return Status::ok();
}

// Same steps as `Quit`, but the shell quits before the tray, and the tray is not checked for
// readiness.
void App::trayQuit() {
  rememberWindow();
  quitting.store(true);
  save();
  if (Shell* shell = ctx()) shell->quit();
  if (Tray* tray = tray_.load()) tray->quit();
}

Status App::OpenDataFolder() {
  if (Shell* shell = ctx()) shell->openPath(dataDir_);
  return Status::ok();
}

}  // namespace sorvik
