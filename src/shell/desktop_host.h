// The Shell that the core talks to in the desktop window. Callable from any thread: window
// work is queued to the UI thread (callers never wait for it), questions about the window are
// answered from the state cache, and events go to the bridge's queue. The object outlives the
// window: once the window is gone every call is a harmless no-op, because App keeps its
// pointer until the process ends.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "core/shell.h"
#include "shell/desktop_bridge.h"
#include "shell/desktop_window.h"

namespace sorvik {

class DesktopHost final : public Shell {
 public:
  DesktopHost(DesktopBridge& bridge, WindowStateCache& cache, std::function<void()> requestQuit);

  // UI thread: the window that queued work acts on; nullptr once it is gone.
  void setWindow(DesktopWindow* window) { window_ = window; }
  DesktopWindow* window() const { return window_.load(); }

  void emit(std::string_view name, std::string payloadJson) override;
  void show() override;
  void hide() override;
  void unminimise() override;
  void maximise() override;
  void unmaximise() override;
  bool isMaximised() override;
  bool isMinimised() override;
  WindowSize size() override;
  void setSize(WindowSize s) override;
  void setMinSize(WindowSize s) override;
  void centre() override;
  void setAlwaysOnTop(bool on) override;
  bool alwaysOnTop() const { return keepAbove_.load(); }
  void quit() override;

  bool initNotifications() override;
  void notify(const std::string& id, const std::string& title, const std::string& body) override;
  Result<std::string> saveFileDialog(const std::string& title, const std::string& defaultName,
                                     const FileFilter& filter) override;
  void openUrl(const std::string& url) override;
  void openPath(const std::string& path) override;

 private:
  // Runs fn with the window on the UI thread, if there still is one then.
  void withWindow(std::function<void(DesktopWindow&)> fn);

  DesktopBridge& bridge_;
  WindowStateCache& cache_;
  std::function<void()> requestQuit_;
  std::atomic<DesktopWindow*> window_{nullptr};  // set and cleared on the UI thread
  std::atomic<bool> keepAbove_{false};  // the window system doesn't report it back
};

}  // namespace sorvik
