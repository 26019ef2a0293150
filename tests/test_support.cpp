/*
 * Implements the shared test helpers: temporary folders removed with their contents, plain file
 * reads and writes, and local-time parsing under a scoped TZ. It also provides a Shell that
 * records every call under one mutex, so sampling threads and the test can use it together, and an
 * App wired to a manual clock and real files.
 */
#include "test_support.h"

#include <stdlib.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sorvik::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "sorvik-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer in place, so tmpl becomes the path of the created
  // folder.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Gives the owner full rights on the top folder again in case a test removed them, so remove_all
  // can enter it. Errors from both calls are ignored.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

// A missing file leaves the stream unopened, so nothing is copied and the result is empty.
std::string readFileOrEmpty(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  // Failures to open or to write are not reported.
  std::ofstream(path, std::ios::binary) << bytes;
}

TimePoint localTime(const std::string& text) {
  std::tm tm{};
  // Text after the seconds is not checked. Only a mismatch in the given fields throws.
  if (::strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm) == nullptr) {
    throw std::runtime_error("bad time " + text);
  }
  // A value of -1 lets mktime decide whether daylight saving time applies at that local time in
  // the current TZ.
  tm.tm_isdst = -1;
  return TimePoint(std::chrono::seconds(std::mktime(&tm)));
}

// tzset makes the new TZ take effect for later local-time conversions in this process.
ScopedTimeZone::ScopedTimeZone(const char* tz) {
  const char* old = std::getenv("TZ");
  // Kept apart from old_, so an unset TZ is restored as unset rather than as an empty value.
  had_ = old != nullptr;
  if (had_) old_ = old;
  ::setenv("TZ", tz, 1);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (had_) {
    ::setenv("TZ", old_.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

void RecordingShell::emit(std::string_view name, std::string payloadJson) {
  std::lock_guard lock(mu_);
  events_.push_back({std::string(name), std::move(payloadJson)});
}

void RecordingShell::record(std::string call) {
  std::lock_guard lock(mu_);
  calls_.push_back(std::move(call));
}

// record takes mu_ itself, so the lock here is taken only after record returns. A std::mutex can't
// be locked twice by one thread.
void RecordingShell::maximise() {
  record("maximise");
  std::lock_guard lock(mu_);
  maximised_ = true;
}

void RecordingShell::unmaximise() {
  record("unmaximise");
  std::lock_guard lock(mu_);
  maximised_ = false;
}

bool RecordingShell::isMaximised() {
  std::lock_guard lock(mu_);
  return maximised_;
}

WindowSize RecordingShell::size() {
  std::lock_guard lock(mu_);
  return size_;
}

void RecordingShell::setSize(WindowSize s) {
  record("setSize " + std::to_string(s.width) + "x" + std::to_string(s.height));
  std::lock_guard lock(mu_);
  size_ = s;
}

// Only recorded: size() keeps reporting the value from the last setSize.
void RecordingShell::setMinSize(WindowSize s) {
  record("setMinSize " + std::to_string(s.width) + "x" + std::to_string(s.height));
}

void RecordingShell::setAlwaysOnTop(bool on) {
  record(std::string("setAlwaysOnTop ") + (on ? "true" : "false"));
}

void RecordingShell::notify(const std::string& id, const std::string& title,
                            const std::string& body) {
  std::lock_guard lock(mu_);
  notifications_.push_back({id, title, body});
}

Result<std::string> RecordingShell::saveFileDialog(const std::string& title,
                                                   const std::string& defaultName,
                                                   const FileFilter& filter) {
  std::lock_guard lock(mu_);
  lastDialog = title + "|" + defaultName + "|" + filter.displayName + "|" + filter.pattern;
  // Returns dialogAnswer as the test set it, whatever was asked.
  return dialogAnswer;
}

// Returns a copy taken under the lock, so a test can read while other threads keep emitting.
std::vector<RecordedEvent> RecordingShell::events() {
  std::lock_guard lock(mu_);
  return events_;
}

std::vector<RecordedNotification> RecordingShell::notifications() {
  std::lock_guard lock(mu_);
  return notifications_;
}

std::vector<std::string> RecordingShell::calls() {
  std::lock_guard lock(mu_);
  return calls_;
}

// env is filled in before NewApp, and every field not set here keeps its default. app is declared
// after clock and fs, so it is destroyed before them.
TestApp::TestApp(const std::string& dataDir, TimePoint now) : clock(now) {
  env.clock = &clock;
  env.fs = &fs;
  env.dataDirOverride = dataDir;
  app = App::NewApp(env);
}

}  // namespace sorvik::test
