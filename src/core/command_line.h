// The command line: "--autostart" and "--minimized" (the last one decides whether the window
// starts hidden), plus the browser-mode options. Other arguments are ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"

namespace sorvik {

struct CommandLine {
  bool autostart = false;
  bool startHidden = false;  // before "--autostart" consults the settings
  // "--autostart" was the last of the two start flags: the stored startMinimized decides.
  bool hiddenFromSettings = false;
  std::optional<std::string> web;  // "--web" (empty text) or "--web=HOST:PORT"
  bool allowRemote = false;        // "--allow-remote": a non-loopback --web address is wanted
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

struct LaunchDecision {
  bool exitNow = false;  // "--autostart" with launch at sign-in switched off
  bool startHidden = false;
};

LaunchDecision decideLaunch(const CommandLine& cl, const Settings& stored);

}  // namespace sorvik
