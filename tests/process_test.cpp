// The real program, started as the sign-in entry starts it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "test_support.h"

namespace sorvik::test {
namespace {

// Runs the built program with no display variables and with its data folder set through the
// environment. `timeout` kills it after 20 seconds. Returns its exit status, or -1 when it did not
// exit normally.
int runBinary(const std::string& dataDir, const std::string& args) {
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY BRIMTIDE_DATA_DIR=" + dataDir +
                          " timeout 20 " + SORVIK_BINARY + " " + args + " > /dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The stored settings turn launch at sign-in off, so an autostart launch must exit with 0 without
// rewriting data.json or leaving its temporary copy behind.
TEST(Process, AutostartWithLaunchAtSignInOffEndsAtOnceAndLeavesTheFile) {
  TempDir dir;
  const std::string stored =
      R"({"history": {"2024-02-02": {"date": "2024-02-02", "down": 5, "up": 6}}, "hourly": {},)"
      R"( "settings": {"launchAtStartup": false, "startupDefaulted": true}, "speedTests": null})";
  writeFile(dir.file("data.json"), stored);
  EXPECT_EQ(runBinary(dir.path(), "--minimized --autostart"), 0);
  EXPECT_EQ(readFileOrEmpty(dir.file("data.json")), stored);  // loaded, not a first run
  EXPECT_FALSE(std::filesystem::exists(dir.file("data.json.tmp")));
}

}  // namespace
}  // namespace sorvik::test
