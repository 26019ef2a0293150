// The browser mode's Shell: events go to the SSE streams, window operations have nothing to act
// on (the window geometry restored at start-up is only remembered, so that saving the settings
// from this mode keeps the desktop window's size), and quitting stops the HTTP server. Every
// method may be called from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "core/mutex.h"
#include "core/shell.h"
#include "shell/browser_events.h"
#include "shell/run_shell.h"

namespace sorvik {

class SingleInstanceLock;

// ExportCSV's answer when called as an operation: the page downloads /api/export.csv instead.
inline constexpr const char* kExportIsDownload = "In the browser the export is saved as a download";

class BrowserShell final : public Shell {
 public:
  BrowserShell(EventHub& hub, std::function<void()> onQuit)
      : hub_(hub), onQuit_(std::move(onQuit)) {}

  void emit(std::string_view name, std::string payloadJson) override;
  void show() override {}
  void hide() override {}
  void unminimise() override {}
  void maximise() override { maximised_.store(true); }
  void unmaximise() override { maximised_.store(false); }
  bool isMaximised() override { return maximised_.load(); }
  bool isMinimised() override { return false; }
  WindowSize size() override EXCLUDES(mu_);
  void setSize(WindowSize s) override EXCLUDES(mu_);
  void setMinSize(WindowSize) override {}
  void centre() override {}
  void setAlwaysOnTop(bool) override {}
  void quit() override;
  bool initNotifications() override { return false; }
  void notify(const std::string&, const std::string&, const std::string&) override {}
  Result<std::string> saveFileDialog(const std::string& title, const std::string& defaultName,
                                     const FileFilter& filter) override;
  void openUrl(const std::string&) override {}
  void openPath(const std::string&) override {}

 private:
  EventHub& hub_;
  std::function<void()> onQuit_;
  std::atomic<bool> quitRequested_{false};
  std::atomic<bool> maximised_{false};
  Mutex mu_;
  WindowSize size_ GUARDED_BY(mu_);
};

// Serves the page and the bridge until Quit, SIGINT or SIGTERM; `lock` (may be null) then
// answers later launches with the dashboard line. Returns "" or the error message.
std::string runBrowserShell(App& app, const ShellOptions& options, SingleInstanceLock* lock);

}  // namespace sorvik
