// The tray's StatusNotifierItem on a private session bus with a mock StatusNotifierWatcher
// (python3-dbusmock): it stays quiet without a watcher, registers once one appears, publishes
// the tool tip and the menu, and a menu click reaches App. Also the notification path against
// a mock notification daemon.
#include <gtest/gtest.h>

#include <regex>

#include "core/app.h"
#include "desktop_harness_test.h"
#include "shell/notifications_linux.h"
#include "shell/sni_tray.h"
#include "test_support.h"

namespace sorvik::test {
namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";

// A dbusmock template of a panel's watcher that accepts items.
constexpr char kWatcherTemplate[] = R"py(
import dbus
BUS_NAME = 'org.kde.StatusNotifierWatcher'
MAIN_OBJ = '/StatusNotifierWatcher'
MAIN_IFACE = 'org.kde.StatusNotifierWatcher'
SYSTEM_BUS = False

def load(mock, parameters):
    mock.AddMethod(MAIN_IFACE, 'RegisterStatusNotifierItem', 's', '', '')
    mock.AddProperties(MAIN_IFACE, {
        'IsStatusNotifierHostRegistered': dbus.Boolean(True),
        'ProtocolVersion': dbus.Int32(0),
        'RegisteredStatusNotifierItems': dbus.Array([], signature='s'),
    })
)py";

std::string gdbus(const std::string& dest, const std::string& path, const std::string& method,
                  const std::string& args = "") {
  return capture("gdbus call --session --dest " + dest + " --object-path " + path +
                 " --method " + method + " -- " + args);
}

bool nameHasOwner(const std::string& name) {
  return gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
               "org.freedesktop.DBus.NameHasOwner", name)
             .find("true") != std::string::npos;
}

std::unique_ptr<Child> startMock(const std::vector<std::string>& args, const std::string& log) {
  std::vector<std::string> argv{"/usr/bin/python3", "-m", "dbusmock", "--session", "-l", log};
  argv.insert(argv.end(), args.begin(), args.end());
  return std::make_unique<Child>(argv, std::vector<std::string>{}, log + ".out");
}

// The dbusmenu id of the item with this label, from a GetLayout answer.
int menuId(const std::string& layout, const std::string& label) {
  std::smatch m;
  const std::regex re("\\((\\d+), \\{[^}]*'label': <'" + label + "'>");
  return std::regex_search(layout, m, re) ? std::stoi(m[1]) : -1;
}

class DesktopTray : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveDesktop()) GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
  }
  TempDir dir;
};

TEST_F(DesktopTray, RegistersWhenTheWatcherAppearsAndServesToolTipAndMenu) {
  TestApp t(dir.path(), localTime("2024-03-15 14:30:00"));
  auto* tray = new SniTray(*t.app);  // App keeps the pointer; freed after App's last use below
  t.app->setTray(tray);
  tray->start();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(t.app->trayReady.load()) << "no watcher yet: nothing to be ready for";

  // A watcher that refuses the item first; then it goes away and a working one appears, as
  // when a panel restarts: the item registers with the new one.
  auto watcher = startMock({kWatcher, "/StatusNotifierWatcher", kWatcher}, dir.file("sni.log"));
  ASSERT_TRUE(waitFor([] { return nameHasOwner(kWatcher); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(t.app->trayReady.load());
  watcher.reset();
  ASSERT_TRUE(waitFor([] { return !nameHasOwner(kWatcher); }));
  writeFile(dir.file("watcher.py"), kWatcherTemplate);
  watcher = startMock({"-t", dir.file("watcher.py")}, dir.file("sni2.log"));
  ASSERT_TRUE(waitFor([&] { return t.app->trayReady.load(); }));

  const std::string item = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  EXPECT_NE(readFileOrEmpty(dir.file("sni2.log")).find(item), std::string::npos);

  tray->setTooltip("Sorvik Bandwidth Meter\n↓ 1.5 KB/s   ↑ 512 B/s\nToday 2.0 MB");
  const auto toolTip = [&] {
    return gdbus(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
                 "org.kde.StatusNotifierItem ToolTip");
  };
  ASSERT_TRUE(waitFor([&] { return toolTip().find("Today 2.0 MB") != std::string::npos; }))
      << toolTip();
  EXPECT_NE(toolTip().find("'Sorvik Bandwidth Meter'"), std::string::npos);

  const std::string layout =
      gdbus(item, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0 -1 '[]'");
  for (const char* title : {"Open dashboard", "Compact widget", "Reset session stats",
                            "Quit Sorvik Bandwidth Meter"}) {
    EXPECT_GT(menuId(layout, title), 0) << title << " in " << layout;
  }
  EXPECT_NE(layout.find("'type': <'separator'>"), std::string::npos);

  const TimePoint later = localTime("2024-03-15 15:00:00");
  t.clock.set(later);
  gdbus(item, "/MenuBar", "com.canonical.dbusmenu.Event",
        std::to_string(menuId(layout, "Reset session stats")) + " clicked '<0>' 0");
  // libdbusmenu hands clicks over through the default main context (the UI thread's in the
  // program); this thread plays the UI thread here.
  EXPECT_TRUE(waitFor([&] {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    MutexLock lock(t.app->mon.mu);
    return t.app->mon.sessionStart == later;
  }));

  tray->quit();
  tray->join();
  t.app->setTray(nullptr);
  delete tray;
}

TEST_F(DesktopTray, NotificationReachesTheDaemonWithTitleAndBody) {
  auto daemon = startMock({"-t", "notification_daemon"}, dir.file("notify.log"));
  ASSERT_TRUE(waitFor([] { return nameHasOwner("org.freedesktop.Notifications"); }));
  ASSERT_TRUE(initDesktopNotifications());
  notifyDesktop("Data cap reached", "You have used 100% of your 50 GB cap");
  const bool arrived = waitFor([&] {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return readFileOrEmpty(dir.file("notify.log")).find("Data cap reached") != std::string::npos;
  });
  EXPECT_TRUE(arrived);
  EXPECT_NE(readFileOrEmpty(dir.file("notify.log")).find("You have used 100% of your 50 GB cap"),
            std::string::npos);
}

}  // namespace
}  // namespace sorvik::test
