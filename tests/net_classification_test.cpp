// Classification of real Linux devices created in a private namespace, and the adapter list
// that the page gets for them.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app.h"
#include "core/interface_classification.h"
#include "net_namespace.h"
#include "platform/net_counters_linux.h"
#include "test_support.h"

namespace sorvik {
namespace {

using test::NetNs;

// One row per device kind: how to create it in the namespace, and the description, tunnel flag and
// virtual flag the classifier must report for it.
struct DeviceCase {
  const char* name;
  const char* create;  // `ip -n NS` arguments; "" for a device that exists already
  const char* description;
  bool tunnel;
  bool isVirtual;
};

// Only lo needs no create command. The test skips rows whose creation fails, so the expected
// values apply only to kinds the running kernel can make.
const std::vector<DeviceCase> kDevices = {
    {"lo", "", "Software loopback interface", false, true},
    {"v0", "link add v0 type veth peer name v1", "Virtual Ethernet pair (veth)", false, true},
    {"br0", "link add br0 type bridge", "Virtual bridge", false, true},
    {"d0", "link add d0 type dummy", "Virtual dummy device", false, true},
    {"v0.5", "link add link v0 name v0.5 type vlan id 5", "Virtual LAN (802.1Q VLAN) on v0", false,
     true},
    {"t0", "tuntap add t0 mode tun", "Virtual TUN device", true, true},
    {"p0", "tuntap add p0 mode tap", "Virtual TAP device", false, true},
    {"mv0", "link add mv0 link v0 type macvlan", "Virtual MACVLAN device", false, true},
    {"vx0", "link add vx0 type vxlan id 5 dstport 4789", "Virtual VXLAN tunnel", false, true},
    {"if0", "link add if0 type ifb", "Virtual intermediate functional block", false, true},
    {"gre0x", "link add gre0x type gre local 10.9.9.1 remote 10.9.9.2", "Virtual GRE tunnel", true,
     true},
    {"wg0", "link add wg0 type wireguard", "WireGuard tunnel", true, true},
};

// Devices are created with `ip -n` and read through a sysfs mounted inside the namespace, so the
// table sees only these devices and not the host's.
TEST(DeviceClassificationTest, SoftwareDevicesAreVirtualOfTheirKind) {
  NetNs ns("cls");
  if (!ns.available()) GTEST_SKIP() << "needs root and network namespaces";
  test::NamespaceSysfs sysfs(ns);
  if (!sysfs.mounted()) GTEST_SKIP() << "can't mount sysfs for the namespace";
  std::vector<const DeviceCase*> present;
  for (const DeviceCase& d : kDevices) {
    // A row with no command counts as present. Otherwise a zero exit status from the create
    // command means the device exists.
    if (*d.create == '\0' || ns.ip(d.create) == 0) {
      present.push_back(&d);
    } else {
      std::cout << "[ SKIPPED  ] device kind not available here: " << d.name << "\n";
    }
  }
  // Kernels without the dummy, vlan, gre or wireguard modules still have these.
  ASSERT_GE(present.size(), 6u) << "most device kinds should be creatable";

  // The table reads the namespace's class/net folder, and both calls also run on a thread inside
  // the namespace, so any lookup they make outside that folder sees the same devices.
  LinuxInterfaceTable table(sysfs.classNet());
  const auto [details, meta] = ns.within([&] {
    return std::make_pair(table.adapterDetails(), loadIfaceMeta(table));
  });
  for (const DeviceCase* d : present) {
    SCOPED_TRACE(d->name);
    // ASSERT stops this device's checks before `at` could throw on a missing name.
    ASSERT_TRUE(details.count(d->name));
    EXPECT_EQ(details.at(d->name).description, d->description);
    EXPECT_EQ(details.at(d->name).tunnel, d->tunnel);
    EXPECT_EQ(meta.at(d->name).virtual_, d->isVirtual);
  }
  EXPECT_TRUE(meta.at("lo").loopback);
  EXPECT_TRUE(meta.at("lo").up);
  EXPECT_FALSE(meta.at("br0").up);  // created down
}

// Reads the host's own adapters. An entry counts as hardware only when its sysfs folder has a
// `device` entry, and each such adapter must be non-virtual with a driver named in its
// description. The skip comes after the loop, so it only reports that nothing was checked.
TEST(DeviceClassificationTest, HardwareAdaptersOfThisMachineAreNotVirtual) {
  LinuxInterfaceTable table;
  const auto details = table.adapterDetails();
  int hardware = 0;
  for (const auto& [name, d] : details) {
    std::error_code ec;
    if (!std::filesystem::exists("/sys/class/net/" + name + "/device", ec)) continue;
    ++hardware;
    EXPECT_FALSE(isVirtual(name, d.description, d.tunnel)) << name << ": " << d.description;
    EXPECT_NE(d.description.find("(driver "), std::string::npos) << d.description;
  }
  if (hardware == 0) GTEST_SKIP() << "this machine has no hardware network adapter";
}

TEST(GetInterfacesTest, ListsRealAdaptersWithAddresses) {
  NetNs ns("lst");
  if (!ns.available()) GTEST_SKIP() << "needs root and network namespaces";
  ASSERT_EQ(ns.ip("link add v0 address 0a:1b:2c:3d:4e:5f mtu 1400 type veth peer name v1"), 0);
  ASSERT_EQ(ns.ip("link add if0 type ifb"), 0);
  // NetNs turns IPv6 off for every device in the namespace, so v0 must have it turned back on
  // before IPv6 addresses can be added.
  ASSERT_EQ(ns.in("sysctl -qw net.ipv6.conf.v0.disable_ipv6=0"), 0);
  ASSERT_EQ(ns.ip("addr add 192.168.77.20/24 dev v0"), 0);
  ASSERT_EQ(ns.ip("addr add 169.254.3.4/16 dev v0"), 0);
  // `nodad` skips duplicate address detection, so the address is usable at once instead of staying
  // tentative.
  ASSERT_EQ(ns.ip("addr add 2001:db8::20/64 dev v0 nodad"), 0);
  ASSERT_EQ(ns.ip("addr add fe80::20/64 dev v0 nodad"), 0);
  ASSERT_EQ(ns.ip("link set v0 up"), 0);
  ASSERT_EQ(ns.ip("link set v1 up"), 0);

  test::TempDir dir;
  ManualClock clock;
  PosixFileSystem fs;
  LinuxInterfaceTable table;
  AppEnv env{&clock, &fs, {}, dir.path(), nullptr, nullptr, &table, nullptr};
  std::unique_ptr<App> app = App::NewApp(env);
  Settings s = app->GetSettings();
  // Selecting the adapter by name makes it counted even though it is down and virtual, which the
  // first list entry checks.
  s.Interface = "if0";  // a down, virtual adapter chosen by the user
  ASSERT_TRUE(app->SaveSettings(s).isOk());

  // The App is built outside the namespace but queried on a thread inside it, so the list holds
  // only if0, v0 and v1.
  const std::vector<InterfaceInfo> list = ns.within([&] { return app->GetInterfaces(); });
  ASSERT_EQ(list.size(), 3u);  // lo left out
  EXPECT_EQ(list[0].Name, "if0");
  EXPECT_TRUE(list[0].Counted);
  EXPECT_FALSE(list[0].Up);
  EXPECT_EQ(list[2].Name, "v1");
  EXPECT_TRUE(list[2].IPv4.empty());
  const InterfaceInfo& d0 = list[1];
  EXPECT_EQ(d0.Name, "v0");
  EXPECT_FALSE(d0.Counted);
  EXPECT_TRUE(d0.Up);
  EXPECT_TRUE(d0.Virtual);
  EXPECT_FALSE(d0.Loopback);
  EXPECT_EQ(d0.Description, "Virtual Ethernet pair (veth)");
  // The MAC given in lower case comes back in upper case.
  EXPECT_EQ(d0.MAC, "0A:1B:2C:3D:4E:5F");
  EXPECT_EQ(d0.MTU, 1400);
  EXPECT_EQ(d0.IPv4, (std::vector<std::string>{"192.168.77.20/24", "169.254.3.4/16"}));
  // Of the two IPv6 addresses added, the link-local one is not listed. Both IPv4 addresses are, in
  // the order they were added.
  EXPECT_EQ(d0.IPv6, std::vector<std::string>{"2001:db8::20/64"});
}

}  // namespace
}  // namespace sorvik
