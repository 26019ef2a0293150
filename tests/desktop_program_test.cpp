// The real program in a real window: it opens its frameless window under its title, paints the
// page, writes its data file, and saves on SIGTERM. Runs under Xvfb with a private session bus.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "desktop_harness_test.h"
#include "test_support.h"

namespace sorvik::test {
namespace {

constexpr char kTitle[] = "Sorvik Bandwidth Meter";

class DesktopProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveDesktop()) GTEST_SKIP() << "needs DISPLAY and a session bus (run under xvfb-run)";
    ASSERT_TRUE(windowsNamed(kTitle).empty()) << "another program window is open";
  }

  std::unique_ptr<Child> launch(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{SORVIK_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Child>(argv, std::vector<std::string>{"BRIMTIDE_DATA_DIR=" + dir.path()},
                                   dir.file("program.log"));
  }

  TempDir dir;
};

TEST_F(DesktopProgram, OpensPaintsAndSavesOnTerminate) {
  auto program = launch();
  ASSERT_TRUE(waitFor([&] { return visibleWindowsNamed(kTitle).size() == 1; }))
      << readFileOrEmpty(dir.file("program.log"));
  const std::string geometry = capture("xdotool getwindowgeometry " + windowsNamed(kTitle)[0]);
  EXPECT_NE(geometry.find("1100x720"), std::string::npos) << geometry;

  // The page paints far more than the flat background colour once its script has run.
  EXPECT_TRUE(waitFor([&] { return screenColours(dir.file("shot.png")) > 200; }));
  ASSERT_TRUE(waitFor([&] { return !readFileOrEmpty(dir.file("data.json")).empty(); }));

  EXPECT_EQ(program->terminate(), 0);
  const auto saved = nlohmann::json::parse(readFileOrEmpty(dir.file("data.json")), nullptr, false);
  ASSERT_TRUE(saved.is_object());
  EXPECT_TRUE(saved.contains("settings"));
  EXPECT_TRUE(windowsNamed(kTitle).empty());
}

TEST_F(DesktopProgram, StartsHiddenWithMinimizedAndShowsOnSecondLaunch) {
  auto program = launch({"--minimized"});
  ASSERT_TRUE(waitFor([&] { return !readFileOrEmpty(dir.file("data.json")).empty(); }));
  std::this_thread::sleep_for(std::chrono::seconds(1));  // time enough to have shown it
  EXPECT_TRUE(visibleWindowsNamed(kTitle).empty());

  // A launch that arrives before the running program has started its window is handed over
  // and ignored; on a slow (sanitizer) build that window can be seconds, so launch again as a
  // user would.
  bool shown = false;
  for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
    auto second = launch();
    EXPECT_EQ(second->waitExit(std::chrono::seconds(15)), 0);
    shown = waitFor([&] { return visibleWindowsNamed(kTitle).size() == 1; },
                    std::chrono::seconds(10));
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(windowsNamed(kTitle).size(), 1u);
  EXPECT_EQ(program->terminate(), 0);
}

}  // namespace
}  // namespace sorvik::test
