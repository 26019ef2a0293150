// The compact widget under a real window manager (openbox): entering it from a maximised window
// gives a 300×132 window kept above the others; leaving it brings back the previous normal size,
// centred, and maximises the window again. The window is inspected as the X server sees it.
#include <algorithm>
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "core/app.h"
#include "desktop_harness_test.h"
#include "desktop_page_test.h"
#include "shell/desktop_host.h"
#include "shell/desktop_shell_testing.h"
#include "test_support.h"

namespace sorvik::test {
namespace {

constexpr char kTitle[] = "Sorvik Bandwidth Meter";
constexpr int kScreenW = 1920, kScreenH = 1080;  // the Xvfb screen of the desktop tests
constexpr WindowSize kNormal{1200, 800};  // not the default size, so a restore of it shows

struct XWindow {
  int x = -1, y = -1, w = -1, h = -1;
  bool maximised = false;
  bool above = false;
};

int field(const std::string& text, const std::string& label) {
  std::smatch m;
  const std::regex re(label + ":\\s+(-?\\d+)");
  return std::regex_search(text, m, re) ? std::stoi(m[1]) : -1;
}

XWindow inspect(const std::string& id) {
  XWindow w;
  const std::string info = capture("xwininfo -id " + id);
  w.x = field(info, "Absolute upper-left X");
  w.y = field(info, "Absolute upper-left Y");
  w.w = field(info, "Width");
  w.h = field(info, "Height");
  const std::string state = capture("xprop -id " + id + " _NET_WM_STATE");
  w.maximised = state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
                state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
  w.above = state.find("_NET_WM_STATE_ABOVE") != std::string::npos;
  return w;
}

std::string describe(const XWindow& w) {
  return std::to_string(w.w) + "x" + std::to_string(w.h) + "+" + std::to_string(w.x) + "+" +
         std::to_string(w.y) + (w.maximised ? " maximised" : "") + (w.above ? " above" : "");
}

// What the driver saw at each step, checked on the test's thread afterwards.
struct Observed {
  bool found = false;
  bool sizedBefore = false, maximisedBefore = false;
  bool compactReached = false, restoredMaximised = false, normalRestored = false;
  XWindow compact, restored, normal;
  bool compactFlag = false, hostAboveInCompact = false, hostAboveAfter = true;
};

// Drives the window from a thread of its own, as the page's bridge calls do, and waits for the
// window manager to carry out each step before the next.
// `earlier`: windows of the same title left by earlier tests in this process (their shells are
// never freed); only this test's new window counts.
void drive(App& app, Observed& seen, const std::vector<std::string>& earlier) {
  std::string id;
  seen.found = waitFor([&] {
    std::vector<std::string> ids;
    for (const auto& w : visibleWindowsNamed(kTitle)) {
      if (std::find(earlier.begin(), earlier.end(), w) == earlier.end()) ids.push_back(w);
    }
    if (ids.size() == 1) id = ids[0];
    return !id.empty();
  }, std::chrono::seconds(60));  // generous: under a loaded machine WebKit starts slowly
  if (!seen.found) return;
  Shell& shell = *app.ctx();
  shell.setSize(kNormal);
  shell.centre();
  seen.sizedBefore = waitFor([&] { return inspect(id).w == kNormal.width; });
  shell.maximise();
  seen.maximisedBefore = waitFor([&] { return inspect(id).maximised; });

  app.SetCompact(true);
  seen.compactReached = waitFor([&] {
    seen.compact = inspect(id);
    return seen.compact.w == 300 && seen.compact.h == 132 && seen.compact.above;
  });
  seen.compactFlag = app.IsCompact();
  auto* host = dynamic_cast<DesktopHost*>(&shell);
  seen.hostAboveInCompact = host != nullptr && host->alwaysOnTop();

  app.SetCompact(false);
  seen.restoredMaximised = waitFor([&] {
    seen.restored = inspect(id);
    return seen.restored.maximised && !seen.restored.above && seen.restored.w == kScreenW;
  });
  seen.hostAboveAfter = host != nullptr && host->alwaysOnTop();

  // The normal size under the maximised window is the one from before the widget.
  shell.unmaximise();
  seen.normalRestored = waitFor([&] {
    seen.normal = inspect(id);
    return !seen.normal.maximised && seen.normal.w == kNormal.width;
  });
}

class DesktopCompact : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveDesktop()) GTEST_SKIP() << "needs DISPLAY and a session bus (run under xvfb-run)";
    // A window manager that ended leaves its check property on the root window behind.
    capture("xprop -root -remove _NET_SUPPORTING_WM_CHECK");
    wm = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/openbox"},
                                 std::vector<std::string>{}, dir.file("openbox.log"));
    ASSERT_TRUE(waitFor([] {
      return capture("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
             std::string::npos;
    })) << readFileOrEmpty(dir.file("openbox.log"));
  }
  void TearDown() override {
    setDesktopPageHookForTesting(nullptr);
    if (driver.joinable()) driver.join();
    wm.reset();  // ends openbox by its pid
  }

  TempDir dir;
  TestApp t{dir.path()};
  std::unique_ptr<Child> wm;
  std::thread driver;
};

TEST_F(DesktopCompact, FromMaximisedToWidgetAndBack) {
  Observed seen;
  const std::vector<std::string> earlier = windowsNamed(kTitle);
  setDesktopPageHookForTesting([&](WebKitWebView*) {
    if (driver.joinable()) return;
    driver = std::thread([&] {
      drive(*t.app, seen, earlier);
      t.app->Quit();
    });
  });
  ASSERT_EQ(runShellFor(*t.app, 120), "");
  if (driver.joinable()) driver.join();

  ASSERT_TRUE(seen.found);
  ASSERT_TRUE(seen.sizedBefore);
  ASSERT_TRUE(seen.maximisedBefore);
  EXPECT_TRUE(seen.compactReached) << describe(seen.compact);
  EXPECT_FALSE(seen.compact.maximised);
  EXPECT_TRUE(seen.compactFlag);
  EXPECT_TRUE(seen.hostAboveInCompact);

  EXPECT_TRUE(seen.restoredMaximised) << describe(seen.restored);
  EXPECT_EQ(seen.restored.w, kScreenW) << describe(seen.restored);
  EXPECT_FALSE(seen.hostAboveAfter) << "the stored setting is off";

  EXPECT_TRUE(seen.normalRestored) << describe(seen.normal);
  EXPECT_EQ(seen.normal.h, kNormal.height) << describe(seen.normal);
  // Centred on the screen; a few pixels of slack for the window manager's placement.
  EXPECT_NEAR(seen.normal.x, (kScreenW - kNormal.width) / 2, 8) << describe(seen.normal);
  EXPECT_NEAR(seen.normal.y, (kScreenH - kNormal.height) / 2, 8) << describe(seen.normal);
}

}  // namespace
}  // namespace sorvik::test
