/*
 * Runs one table of argument lists and stored settings through parsing and the launch decision,
 * checking the exit flag and, where the program stays, whether the window starts hidden.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

TEST(CommandLine, LastStartFlagDecidesAndAutostartConsultsSettings) {
  struct Case {
    std::vector<std::string> args;
    bool launchAtStartup, startMinimized;
    bool exitNow, startHidden;
  } cases[] = {
      {{}, true, true, false, false},
      {{"--minimized"}, false, false, false, true},
      {{"--autostart"}, false, true, true, false},  // launch at sign-in off: end at once
      {{"--autostart"}, true, false, false, false},
      {{"--autostart"}, true, true, false, true},
      {{"--minimized", "--autostart"}, true, false, false, false},
      {{"--autostart", "--minimized"}, true, false, false, true},
      {{"--minimized", "--autostart"}, false, false, true, false},
      {{"--verbose", "-x", "--minimized", "file.txt"}, true, false, false, true},
  };
  for (const Case& c : cases) {
    Settings s;
    s.LaunchAtStartup = c.launchAtStartup;
    s.StartMinimized = c.startMinimized;
    const LaunchDecision d = decideLaunch(parseCommandLine(c.args), s);
    std::string what;
    // The joined arguments name the failing case in the message.
    for (const auto& a : c.args) what += a + " ";
    EXPECT_EQ(d.exitNow, c.exitNow) << what;
    // An exiting decision returns before startHidden is set, so it is not compared.
    if (!c.exitNow) {
      EXPECT_EQ(d.startHidden, c.startHidden) << what;
    }
  }
}

}  // namespace
}  // namespace sorvik
