// Cap alerts must never hold up sampling: with no notification daemon on the bus, and with a
// daemon that takes the Notify call and never answers, the live samples keep reaching the page
// once a second while the alerts' notifications are sent. In this process, on the real clock,
// with the real shell, bridge and page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

#include "core/app.h"
#include "core/local_time.h"
#include "desktop_harness_test.h"
#include "desktop_page_test.h"
#include "platform/net_counters.h"
#include "shell/desktop_shell_testing.h"
#include "test_support.h"

namespace sorvik::test {
namespace {

constexpr char kNotifications[] = "org.freedesktop.Notifications";

// Owns the notification daemon's name and takes every Notify call without ever answering it.
constexpr char kSilentDaemon[] = R"py(
import sys, dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
log = open(sys.argv[1], 'a', buffering=1)
class Silent(dbus.service.Object):
    @dbus.service.method('org.freedesktop.Notifications', in_signature='susssasa{sv}i',
                         out_signature='u', async_callbacks=('ok', 'err'))
    def Notify(self, app, rid, icon, title, body, actions, hints, timeout, ok, err):
        log.write('Notify %s\n' % title)
bus = dbus.SessionBus()
name = dbus.service.BusName('org.freedesktop.Notifications', bus)
Silent(bus, '/org/freedesktop/Notifications')
GLib.MainLoop().run()
)py";

// Counts the page's live samples and cap alerts over a window of real time.
constexpr char kCountEvents[] = R"js(
  const rt = window.sorvik.runtime;
  const seen = { speed: 0, cap: 0 };
  const offSpeed = rt.on('speed-update', () => { seen.speed += 1; });
  const offCap = rt.on('cap-alert', () => { seen.cap += 1; });
  await new Promise((resolve) => setTimeout(resolve, 16000));
  offSpeed();
  offCap();
  return JSON.stringify(seen);
)js";

// One adapter whose counters grow at every reading, so every tick produces a sample.
class GrowingCounters final : public CounterSource {
 public:
  std::optional<std::vector<CounterReading>> readCounters() override {
    const uint64_t k = ++reads_;
    return std::vector<CounterReading>{{"fake0", k * 4096, k * 1024}};
  }

 private:
  std::atomic<uint64_t> reads_{0};
};

struct StallCase {
  const char* name;
  bool silentDaemon;
};

class DesktopNotifyStall : public ::testing::TestWithParam<StallCase> {
 protected:
  void SetUp() override {
    if (!haveDesktop()) GTEST_SKIP() << "needs DISPLAY and a session bus (run under xvfb-run)";
    env.clock = &clock;
    env.fs = &fs;
    env.counters = &counters;
    env.dataDirOverride = dir.path();
    app = App::NewApp(env);
    // A cap far below what today already holds: every cap check in the cycle is due again
    // once the test clears the keys that record the alert.
    const std::string today = dateKey(toLocal(clock.now()).date);
    app->withData([&](persisted& d) {
      d.settings.Interface = "fake0";
      d.settings.MonthlyCapGB = 0.001;
      d.History[today] = DayTotal{today, 64ull << 20, 0};
    });
  }
  void TearDown() override {
    setDesktopPageHookForTesting(nullptr);
    if (quitter.joinable()) quitter.join();
  }

  TempDir dir;
  SystemClock clock;
  PosixFileSystem fs;
  GrowingCounters counters;
  AppEnv env;
  std::unique_ptr<App> app;
  std::thread quitter;
};

gboolean rearmCapAlerts(gpointer data) {
  static_cast<App*>(data)->withData([](persisted& d) {
    d.settings.CapAlertShown.clear();
    d.settings.CapWarnShown.clear();
  });
  return G_SOURCE_CONTINUE;
}

TEST_P(DesktopNotifyStall, SamplesKeepArrivingWhileAlertsNotify) {
  std::unique_ptr<Child> daemon;
  if (GetParam().silentDaemon) {
    writeFile(dir.file("silent.py"), kSilentDaemon);
    daemon = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/python3", dir.file("silent.py"), dir.file("calls.log")},
        std::vector<std::string>{}, dir.file("daemon.out"));
    ASSERT_TRUE(waitFor([] { return busNameHasOwner(kNotifications); }))
        << readFileOrEmpty(dir.file("daemon.out"));
  } else {
    ASSERT_TRUE(waitFor([] { return !busNameHasOwner(kNotifications); }))
        << "a notification daemon is still on the bus";
  }

  const guint rearm = g_timeout_add(500, rearmCapAlerts, app.get());
  std::string counted;
  setDesktopPageHookForTesting([&](WebKitWebView* view) {
    runInPage(view, kCountEvents, [&](std::string text) {
      counted = std::move(text);
      quitter = std::thread([this] { app->Quit(); });
    });
  });
  ASSERT_EQ(runShellFor(*app, 90), "");
  g_source_remove(rearm);

  const auto seen = nlohmann::json::parse(counted, nullptr, false);
  ASSERT_TRUE(seen.is_object()) << counted;
  // Sixteen seconds hold sixteen ticks and three cap checks; the margins only absorb a slow
  // machine, not a sampling loop that waits for the daemon (a blocked Notify lasts seconds).
  EXPECT_GE(seen["speed"].get<int>(), 12) << counted;
  EXPECT_GE(seen["cap"].get<int>(), 2) << counted;
  if (GetParam().silentDaemon) {
    const std::string calls = readFileOrEmpty(dir.file("calls.log"));
    EXPECT_NE(calls.find("Notify Data cap reached"), std::string::npos) << calls;
  }
}

INSTANTIATE_TEST_SUITE_P(Daemons, DesktopNotifyStall,
                         ::testing::Values(StallCase{"NoDaemon", false},
                                           StallCase{"SilentDaemon", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik::test
