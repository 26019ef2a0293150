// Picks the shell: the browser mode when asked for (--web) or when there is no display, the
// desktop window otherwise. Either way one instance per user runs: a later launch hands over
// to the running one and ends.
#include "shell/run_shell.h"

#include <cstdlib>
#include <iostream>

#include "core/app.h"
#include "platform/single_instance.h"
#include "shell/browser_shell.h"
#include "shell/desktop_shell.h"

namespace sorvik {
namespace {

constexpr auto kHandOverTimeout = std::chrono::seconds(5);

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// A later launch: the running instance shows itself (and in the browser mode answers with its
// dashboard line, printed here so the user finds the address again).
std::string handOver(const std::string& id) {
  const std::optional<std::string> answer = contactPrimary(id, "show", kHandOverTimeout);
  if (!answer) return "another instance is running but did not answer";
  if (!answer->empty()) std::cout << *answer << std::endl;
  return "";
}

}  // namespace

std::string runShell(App& app, const ShellOptions& options) {
  bool browser = options.commandLine.web.has_value();
  if (!browser && !hasDisplay()) {
    std::cout << "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): starting the browser "
                 "mode."
              << std::endl;
    browser = true;
  }
#ifndef SORVIK_HAVE_DESKTOP_SHELL
  if (!browser) {
    std::cout << "This build has no desktop window: starting the browser mode." << std::endl;
    browser = true;
  }
#endif
  std::unique_ptr<SingleInstanceLock> lock = SingleInstanceLock::tryAcquire(options.singleInstanceId);
  if (!lock) return handOver(options.singleInstanceId);
  if (browser) return runBrowserShell(app, options, lock.get());
#ifdef SORVIK_HAVE_DESKTOP_SHELL
  lock->listen([&app](const std::string&) {
    app.onSecondInstance();
    return std::string();
  });
  return runDesktopShell(app, options);
#else
  return "";
#endif
}

}  // namespace sorvik
