// Launch at sign-in on a freedesktop desktop: a .desktop file in the user's XDG autostart folder.
#pragma once

#include <string>

#include "platform/autostart.h"
#include "platform/file_system.h"

namespace sorvik {

class XdgAutostartEntry final : public AutostartEntry {
 public:
  // `configDir` is the user's configuration folder; `exePath` the program to start.
  XdgAutostartEntry(FileSystem& fs, std::string configDir, std::string exePath);
  Status setEnabled(bool enabled) override;
  std::string entryPath() const;

 private:
  FileSystem& fs_;
  std::string configDir_;
  std::string exePath_;
};

// The running program's own path (/proc/self/exe resolved), "" when unknown.
std::string currentExecutablePath();

}  // namespace sorvik
