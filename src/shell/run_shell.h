// Runs the program's shell (the desktop window, or the browser mode on machines without a
// display) until it ends. Called by main on the main thread.
#pragma once

#include <string>

#include "core/command_line.h"

namespace sorvik {

class App;

struct ShellOptions {
  std::string singleInstanceId;
  CommandLine commandLine;
  bool startHidden = false;
};

// Returns "" on a normal end, otherwise the error message.
std::string runShell(App& app, const ShellOptions& options);

}  // namespace sorvik
