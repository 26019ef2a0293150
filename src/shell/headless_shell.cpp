// The shell of a machine without any front end yet: runs the App's background work until
// SIGINT or SIGTERM, then saves.
#include <signal.h>

#include <string>

#include "core/app.h"
#include "shell/run_shell.h"

namespace sorvik {
namespace {

// Implements Shell with no window: every action does nothing, queries report neither maximised nor
// minimised and a zero size, and notifications report unavailable.
class NullShell final : public Shell {
 public:
  void emit(std::string_view, std::string) override {}
  void show() override {}
  void hide() override {}
  void unminimise() override {}
  void maximise() override {}
  void unmaximise() override {}
  bool isMaximised() override { return false; }
  bool isMinimised() override { return false; }
  WindowSize size() override { return {}; }
  void setSize(WindowSize) override {}
  void setMinSize(WindowSize) override {}
  void centre() override {}
  void setAlwaysOnTop(bool) override {}
  void quit() override {}
  bool initNotifications() override { return false; }
  void notify(const std::string&, const std::string&, const std::string&) override {}
  Result<std::string> saveFileDialog(const std::string&, const std::string&,
                                     const FileFilter&) override {
    // The file dialog succeeds with an empty path rather than failing.
    return Result<std::string>::ok("");
  }
  void openUrl(const std::string&) override {}
  void openPath(const std::string&) override {}
};

}  // namespace

std::string runShell(App& app, const ShellOptions&) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // Blocked before startup, so threads started there inherit the mask, and the signal is received
  // by sigwait below instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  NullShell shell;
  app.startup(&shell);
  int sig = 0;
  // Returns on the first SIGINT or SIGTERM; shutdown then runs on this thread before the
  // normal-end result.
  sigwait(&set, &sig);
  app.shutdown();
  return "";
}

}  // namespace sorvik
