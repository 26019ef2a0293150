// What the core asks of a shell (the desktop window or the browser mode). Every method may be
// called from any thread: a shell carries window work over to its UI thread itself, and
// `emit` queues the event and returns at once, never making the emitter wait.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace sorvik {

struct WindowSize {
  int width = 0;
  int height = 0;
};

struct FileFilter {
  std::string displayName;  // "CSV (*.csv)"
  std::string pattern;      // "*.csv"
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Events to the page; payloadJson is the encoded payload.
  virtual void emit(std::string_view name, std::string payloadJson) = 0;

  // Window operations. A shell without a window (the browser mode) does nothing.
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void unminimise() = 0;
  virtual void maximise() = 0;
  virtual void unmaximise() = 0;
  virtual bool isMaximised() = 0;
  virtual bool isMinimised() = 0;
  virtual WindowSize size() = 0;
  virtual void setSize(WindowSize s) = 0;
  virtual void setMinSize(WindowSize s) = 0;
  virtual void centre() = 0;
  virtual void setAlwaysOnTop(bool on) = 0;
  virtual void quit() = 0;

  // Services.
  virtual bool initNotifications() = 0;
  virtual void notify(const std::string& id, const std::string& title, const std::string& body) = 0;
  // Returns the chosen path, "" when the user cancelled, or an error.
  virtual Result<std::string> saveFileDialog(const std::string& title,
                                             const std::string& defaultName,
                                             const FileFilter& filter) = 0;
  virtual void openUrl(const std::string& url) = 0;
  virtual void openPath(const std::string& path) = 0;
};

// The tray facility as the core sees it. Callable from any thread.
class Tray {
 public:
  virtual ~Tray() = default;
  virtual void setTooltip(const std::string& text) = 0;
  virtual void quit() = 0;  // only the first call acts
};

}  // namespace sorvik
