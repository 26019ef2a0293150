// Process entry: create the App, read the command line, run the shell.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/command_line.h"
#include "platform/autostart_linux.h"
#include "platform/file_system_posix.h"
#include "platform/net_counters_linux.h"
#include "shell/run_shell.h"

// Wires the real clock, file system, autostart entry, counter source, interface table and prober
// into an AppEnv and builds the App. The command line and stored settings then decide whether to
// exit at once or run the shell, hidden or not.
int main(int argc, char** argv) {
  using namespace sorvik;
  SystemClock clock;
  PosixFileSystem fs;
  AppEnv env;
  env.clock = &clock;
  env.fs = &fs;
  env.paths = platformPaths();
  const char* overrideDir = std::getenv("BRIMTIDE_DATA_DIR");
  env.dataDirOverride = overrideDir ? overrideDir : "";
  XdgAutostartEntry autostart(fs, env.paths.userConfigDir, currentExecutablePath());
  env.autostart = &autostart;
  NetlinkCounterSource counters;
  LinuxInterfaceTable interfaces;
  LinuxTcpProber prober;
  env.counters = &counters;
  env.interfaces = &interfaces;
  env.prober = &prober;

  // The platform objects above are locals declared before app, so they outlive it.
  std::unique_ptr<App> app = App::NewApp(env);

  const CommandLine cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  const LaunchDecision launch = decideLaunch(cl, app->GetSettings());
  if (launch.exitNow) return 0;
  app->setStartHidden(launch.startHidden);

  ShellOptions options;
  options.singleInstanceId = "brimtide-sorviklabs-7c1f";
  // A data-folder override gives a single-instance id different from the normal one.
  if (!env.dataDirOverride.empty()) options.singleInstanceId += "-test";
  options.commandLine = cl;
  options.startHidden = launch.startHidden;
  const std::string error = runShell(*app, options);
  if (!error.empty()) std::cerr << "Error: " << error << "\n";
  return 0;
}
