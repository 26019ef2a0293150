// The bridge in the real web view, in this process: the page's script calls operations through
// window.sorvik, a call whose arguments don't decode fails, events reach subscribers, closing
// the window hides it, and Quit from the page ends the shell with the data saved.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "core/app.h"
#include "desktop_harness_test.h"
#include "desktop_page_test.h"
#include "shell/desktop_shell.h"
#include "shell/desktop_shell_testing.h"
#include "test_support.h"

namespace sorvik::test {
namespace {

// Runs in the page as the body of an async function. It collects the data path, the number of
// settings keys, the error text of GetHistory given a string, and the win-visible value after
// ShowWindow; the listener is registered before the call so the event cannot be missed, and it
// removes itself on the first event.
constexpr char kRoundTrip[] = R"js(
  const ops = window.sorvik.ops, rt = window.sorvik.runtime;
  const out = {};
  out.path = await ops.GetDataPath();
  out.settingsKeys = Object.keys(await ops.GetSettings()).length;
  try { await ops.GetHistory('seven'); out.failure = ''; } catch (e) { out.failure = String(e.message); }
  out.visible = await new Promise((resolve) => {
    const off = rt.on('win-visible', (v) => { off(); resolve(v); });
    ops.ShowWindow();
  });
  return JSON.stringify(out);
)js";

constexpr char kSubscribe[] = R"js(
  window.seenVisible = [];
  window.sorvik.runtime.on('win-visible', (v) => window.seenVisible.push(v));
  return 'ok';
)js";

constexpr char kSeen[] = "return JSON.stringify(window.seenVisible);";

// Skipped without a desktop session; TearDown clears the page hook so no later shell calls lambdas
// whose captured locals are gone, then joins the quitter thread.
class DesktopBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveDesktop()) GTEST_SKIP() << "needs DISPLAY and a session bus (run under xvfb-run)";
  }
  void TearDown() override {
    setDesktopPageHookForTesting(nullptr);
    if (quitter.joinable()) quitter.join();
  }

  std::string runShell() { return runShellFor(*t.app); }

 public:
  // Quit runs on its own thread rather than inside the page callback; TearDown joins it.
  void quitFromOtherThread() {
    quitter = std::thread([this] { t.app->Quit(); });
  }

 protected:
  TempDir dir;
  TestApp t{dir.path()};
  std::thread quitter;
};

// The hook fires with the loaded page, the round-trip script runs, and a second script calls Quit
// from the page; runShell returns an empty string when the shell ends without error.
TEST_F(DesktopBridgeTest, CallsFailuresAndEventsCrossBothWays) {
  std::string result;
  setDesktopPageHookForTesting([&](WebKitWebView* view) {
    runInPage(view, kRoundTrip, [&, view](std::string text) {
      result = std::move(text);
      runInPage(view, "window.sorvik.ops.Quit(); return 1;", [](std::string) {});
    });
  });
  ASSERT_EQ(runShell(), "");

  const auto out = nlohmann::json::parse(result, nullptr, false);
  ASSERT_TRUE(out.is_object()) << result;
  EXPECT_EQ(out["path"], dir.file("data.json"));
  // More than five keys shows that a real settings object crossed the bridge, not an empty one.
  EXPECT_GT(out["settingsKeys"].get<int>(), 5);
  EXPECT_FALSE(out["failure"].get<std::string>().empty());
  EXPECT_EQ(out["visible"], true);
  EXPECT_TRUE(t.app->quitting.load());
  EXPECT_FALSE(readFileOrEmpty(dir.file("data.json")).empty());
}

// A close request from the window system only hides the window; after 500 ms the window is
// invisible, and the subscriber has seen exactly one false event before the test quits from
// another thread.
TEST_F(DesktopBridgeTest, ClosingHidesTheWindowAndKeepsRunning) {
  std::string seen;
  bool visibleAfterClose = true;
  setDesktopPageHookForTesting([&](WebKitWebView* view) {
    runInPage(view, kSubscribe, [&, view](std::string) {
      GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
      gtk_window_close(GTK_WINDOW(top));  // the window system's close request
      runInPage(view, "await new Promise((r) => setTimeout(r, 500)); return 1;",
                [&, view, top](std::string) {
                  visibleAfterClose = gtk_widget_get_visible(top);
                  runInPage(view, kSeen, [&](std::string text) {
                    seen = std::move(text);
                    quitFromOtherThread();
                  });
                });
    });
  });
  ASSERT_EQ(runShell(), "");
  EXPECT_FALSE(visibleAfterClose);
  EXPECT_EQ(seen, "[false]");
}

}  // namespace
}  // namespace sorvik::test
