// The desktop shell: the frameless web-view window with tray and notifications. Runs on the
// main thread until the program quits.
#pragma once

#include <string>

#include "shell/run_shell.h"

namespace sorvik {

class App;

// Returns "" on a normal end, otherwise the error message.
std::string runDesktopShell(App& app, const ShellOptions& options);

}  // namespace sorvik
