/*
 * Reads the arguments in order, with later start flags overriding earlier ones. It then combines
 * them with the stored settings to decide whether to quit at once or to start with the window
 * hidden.
 */
#include "core/command_line.h"

namespace sorvik {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (const std::string& a : args) {
    if (a == "--autostart") {
      cl.autostart = true;
      cl.hiddenFromSettings = true;
    } else if (a == "--minimized") {
      cl.startHidden = true;
      cl.hiddenFromSettings = false;
    } else if (a == "--web") {
      cl.web = "";
    } else if (a.rfind("--web=", 0) == 0) {
      cl.web = a.substr(6);
    } else if (a == "--allow-remote") {
      cl.allowRemote = true;
    }
  }
  return cl;
}

LaunchDecision decideLaunch(const CommandLine& cl, const Settings& stored) {
  LaunchDecision d;
  // Autostart with launch at sign-in switched off returns before startHidden is worked out.
  if (cl.autostart && !stored.LaunchAtStartup) {
    d.exitNow = true;
    return d;
  }
  d.startHidden = cl.hiddenFromSettings ? stored.StartMinimized : cl.startHidden;
  return d;
}

}  // namespace sorvik
