/*
 * Creates or removes a desktop entry in the user's autostart folder that starts this executable
 * with --autostart, and finds the executable's path through /proc/self/exe.
 */
#include "platform/autostart_linux.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sorvik {
namespace {

// Desktop-entry Exec values quote arguments with reserved characters in double quotes.
std::string quoteExecArg(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    // Example: /opt/a$b becomes "/opt/a\$b", quotes included.
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

}  // namespace

XdgAutostartEntry::XdgAutostartEntry(FileSystem& fs, std::string configDir, std::string exePath)
    : fs_(fs), configDir_(std::move(configDir)), exePath_(std::move(exePath)) {}

std::string XdgAutostartEntry::entryPath() const {
  return configDir_ + "/autostart/sorvik-bandwidth-meter.desktop";
}

Status XdgAutostartEntry::setEnabled(bool enabled) {
  if (configDir_.empty()) return Status::fail("no user configuration folder");
  const std::string path = entryPath();
  if (!enabled) {
    // Removal counts as done when the delete succeeds or the file is gone anyway, so disabling an
    // entry that never existed succeeds.
    if (fs_.removeFile(path) || !fs_.exists(path)) return Status::ok();
    return Status::fail(std::strerror(errno));
  }
  if (exePath_.empty()) return Status::fail("the program's own path is unknown");
  if (!fs_.createDirectories(configDir_ + "/autostart", 0755)) {
    return Status::fail(std::string("can't create the autostart folder: ") + std::strerror(errno));
  }
  const std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Sorvik Bandwidth Meter\n"
      "Comment=Live network bandwidth meter\n"
      "Exec=" + quoteExecArg(exePath_) + " --autostart\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  // Only a failure before the rename is reported; every other outcome returns ok.
  if (fs_.replaceFile(path, entry, 0644) == WriteOutcome::kFailedBeforeRename) {
    return Status::fail(std::strerror(errno));
  }
  return Status::ok();
}

std::string currentExecutablePath() {
  char buf[4096];
  // readlink adds no terminator, so the string is built from exactly n bytes; an error gives "".
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace sorvik
