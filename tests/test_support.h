// Shared test helpers: temporary directories, an App on a manual clock with real files, and a
// recording Shell for the window system and tray host edges that can't be driven in a unit test.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/file_system_posix.h"

namespace sorvik::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFileOrEmpty(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// Local time of the process's zone: "2024-03-15 14:30:00".
TimePoint localTime(const std::string& text);

// Sets TZ for the scope of the object.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz);
  ~ScopedTimeZone();

 private:
  std::string old_;
  bool had_;
};

struct RecordedEvent {
  std::string name;
  std::string payload;
};

struct RecordedNotification {
  std::string id, title, body;
};

class RecordingShell : public Shell {
 public:
  void emit(std::string_view name, std::string payloadJson) override;
  void show() override { record("show"); }
  void hide() override { record("hide"); }
  void unminimise() override { record("unminimise"); }
  void maximise() override;
  void unmaximise() override;
  bool isMaximised() override;
  bool isMinimised() override { return false; }
  WindowSize size() override;
  void setSize(WindowSize s) override;
  void setMinSize(WindowSize s) override;
  void centre() override { record("centre"); }
  void setAlwaysOnTop(bool on) override;
  void quit() override { record("quit"); }
  bool initNotifications() override { return true; }
  void notify(const std::string& id, const std::string& title, const std::string& body) override;
  Result<std::string> saveFileDialog(const std::string& title, const std::string& defaultName,
                                     const FileFilter& filter) override;
  void openUrl(const std::string& url) override { record("openUrl " + url); }
  void openPath(const std::string& path) override { record("openPath " + path); }

  std::vector<RecordedEvent> events();
  std::vector<RecordedNotification> notifications();
  std::vector<std::string> calls();

  // What the next save dialog answers.
  Result<std::string> dialogAnswer = Result<std::string>::ok("");
  std::string lastDialog;  // "title|defaultName|filterName|pattern"

 private:
  void record(std::string call);
  std::mutex mu_;
  std::vector<RecordedEvent> events_;
  std::vector<RecordedNotification> notifications_;
  std::vector<std::string> calls_;
  WindowSize size_{1100, 720};
  bool maximised_ = false;
};

// An App with real files in a temporary data directory and a manual clock.
struct TestApp {
  explicit TestApp(const std::string& dataDir, TimePoint now = {});
  ManualClock clock;
  PosixFileSystem fs;
  std::unique_ptr<App> app;
  AppEnv env;
};

}  // namespace sorvik::test
