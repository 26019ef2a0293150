// Which adapters are virtual, and the adapter list the page gets.
#include "core/interface_classification.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

// Covers the tunnel shortcut, matches on the name alone and on the description alone, and
// case-insensitive matches such as "LOOPBACK". It also covers the escaped star: "Local Area
// Connection* 3" is virtual, while "Local Area Connection 2" is virtual only when its description
// matches.
TEST(IsVirtualTest, PatternOverNameDescriptionAndTunnel) {
  struct Case {
    const char* name;
    const char* description;
    bool tunnel;
    bool isVirtual;
  };
  const std::vector<Case> cases = {
      {"vEthernet (WSL)", "", false, true},
      {"Ethernet 3", "Hyper-V Virtual Ethernet Adapter", false, true},
      {"Ethernet 4", "TAP-Windows Adapter V9", false, true},
      {"Local Area Connection* 3", "", false, true},
      {"Local Area Connection 2", "", false, false},
      {"Local Area Connection 2", "Microsoft Wi-Fi Direct Virtual Adapter", false, true},
      {"isatap.{1234}", "", false, true},
      {"Ethernet 7", "Some adapter", true, true},
      {"Ethernet", "Intel(R) Ethernet Connection I219-V", false, false},
      {"Wi-Fi", "Intel(R) Wi-Fi 6 AX201 160MHz", false, false},
      {"LOOPBACK", "", false, true},
      {"wg0", "WireGuard tunnel", true, true},
      {"veth1a2b", "Virtual Ethernet pair (veth)", false, true},
      {"eth0", "Ethernet adapter (driver e1000e)", false, false},
      {"wlp2s0", "Wi-Fi adapter (driver iwlwifi)", false, false},
      {"wwan0", "WWAN modem (driver qmi_wwan)", false, false},
      {"usb0", "USB network adapter (driver rndis_host)", false, false},
      {"ppp0", "PPP link", false, false},
      {"", "", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isVirtual(c.name, c.description, c.tunnel), c.isVirtual)
        << c.name << " / " << c.description;
  }
}

// Pins the exact pattern text, so any change to the virtual-adapter words has to be made here as
// well.
TEST(IsVirtualTest, PatternTextIsTheOneGiven) {
  EXPECT_STREQ(kVirtualAdapterPatternText,
               "(?i)vethernet|virtual|vmware|virtualbox|vbox|hyper-v|wsl|docker|loopback|pseudo|"
               "isatap|teredo|6to4|bluetooth|npcap|tap-|wintun|wireguard|tailscale|zerotier|"
               "hamachi|local area connection\\*|kernel debug");
}

// Sets only the name, up flag and addresses. Every other field keeps its AdapterEntry default,
// which later checks rely on: an empty hardware address and an MTU of -1.
AdapterEntry adapter(std::string name, bool up, std::vector<UnicastAddress> addrs = {}) {
  AdapterEntry e;
  e.name = std::move(name);
  e.up = up;
  e.addresses = std::move(addrs);
  return e;
}

TEST(BuildInterfaceListTest, FieldsAddressesAndOrder) {
  AdapterEntry lo = adapter("Loopback", true);
  lo.loopback = true;
  AdapterEntry eth = adapter("Ethernet", true,
                             {{true, "192.168.1.20", 24, false},
                              {false, "fe80::1", 64, true},
                              {false, "2001:db8::20", 64, false},
                              {true, "169.254.3.4", 16, false}});
  eth.hardwareAddress = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
  eth.mtu = 1500;
  const std::vector<AdapterEntry> adapters = {lo,
                                              adapter("Wi-Fi", false),
                                              adapter("vEthernet (WSL)", true),
                                              eth,
                                              adapter("Cable", false),
                                              adapter("Tunnel", true)};
  // Only Tunnel has a detail entry. Its tunnel flag alone makes it virtual, since neither "Tunnel"
  // nor "Some VPN" matches a pattern word.
  const std::map<std::string, adapterDetail> details = {{"Tunnel", {"Some VPN", true}}};

  const std::vector<InterfaceInfo> list = buildInterfaceList(adapters, details, "");
  std::vector<std::string> order;
  for (const auto& i : list) order.push_back(i.Name + (i.Counted ? "*" : ""));
  // Loopback is left out, and Ethernet is the only up, non-virtual adapter, so only it counts.
  // Tunnel and vEthernet (WSL) are up but virtual and sort by byte order, uppercase T before
  // lowercase v. The down Cable and Wi-Fi come last, again by name.
  EXPECT_EQ(order, (std::vector<std::string>{"Ethernet*", "Tunnel", "vEthernet (WSL)", "Cable",
                                             "Wi-Fi"}));
  const InterfaceInfo& e = list.front();
  EXPECT_EQ(e.MAC, "0A:1B:2C:3D:4E:5F");
  EXPECT_EQ(e.MTU, 1500);
  EXPECT_EQ(e.IPv4, (std::vector<std::string>{"192.168.1.20/24", "169.254.3.4/16"}));
  EXPECT_EQ(e.IPv6, std::vector<std::string>{"2001:db8::20/64"});
  // list[1] is Tunnel: no hardware address gives an empty MAC, and the default MTU passes through
  // unchanged.
  EXPECT_EQ(list[1].MAC, "");
  EXPECT_EQ(list[1].MTU, -1);
  EXPECT_TRUE(list[1].Virtual);
  EXPECT_EQ(list[1].Description, "Some VPN");
}

TEST(BuildInterfaceListTest, SelectionRule) {
  AdapterEntry lo = adapter("lo", true);
  lo.loopback = true;
  const std::vector<AdapterEntry> adapters = {lo, adapter("eth0", true), adapter("docker0", false)};
  const std::map<std::string, adapterDetail> details = {{"docker0", {"Virtual bridge", false}}};
  struct Case {
    std::string selected;
    std::vector<std::string> counted;
  };
  // docker0 counts while down and virtual because the selection is in force. "lo" names the
  // loopback adapter, so the selection is in force, yet nothing listed can count. "wlan0" and
  // "ETH0" match no adapter exactly, so they fall back to the default rule.
  const std::vector<Case> cases = {{"", {"eth0"}},
                                   {"docker0", {"docker0"}},
                                   {"lo", {}},  // present, so in force, but never listed
                                   {"wlan0", {"eth0"}},
                                   {"ETH0", {"eth0"}}};
  for (const Case& c : cases) {
    std::vector<std::string> counted;
    for (const auto& i : buildInterfaceList(adapters, details, c.selected)) {
      if (i.Counted) counted.push_back(i.Name);
    }
    EXPECT_EQ(counted, c.counted) << "selected " << c.selected;
  }
}

// The adapter list cannot be read here, so loadIfaceMeta returns its empty map before asking for
// details.
class FailingTable final : public InterfaceTable {
 public:
  std::optional<std::vector<AdapterEntry>> listAdapters(bool) override { return std::nullopt; }
  std::map<std::string, adapterDetail> adapterDetails() override { return {}; }
};

// Lists three adapters but gives no details, so every classification comes from the names and the
// up and loopback flags.
class NamesOnlyTable final : public InterfaceTable {
 public:
  std::optional<std::vector<AdapterEntry>> listAdapters(bool) override {
    AdapterEntry lo = adapter("lo", true);
    lo.loopback = true;
    return std::vector<AdapterEntry>{lo, adapter("Local Area Connection* 2", true),
                                     adapter("eth0", false)};
  }
  std::map<std::string, adapterDetail> adapterDetails() override { return {}; }
};

// Unlike the page list, the metadata keeps the loopback adapter, so three entries are expected.
TEST(LoadIfaceMetaTest, ClassifiesEveryAdapterOrNothing) {
  FailingTable failing;
  EXPECT_TRUE(loadIfaceMeta(failing).empty());
  NamesOnlyTable table;  // an unreadable detail table leaves classification to the names
  const auto meta = loadIfaceMeta(table);
  ASSERT_EQ(meta.size(), 3u);
  EXPECT_TRUE(meta.at("lo").loopback);
  EXPECT_TRUE(meta.at("Local Area Connection* 2").virtual_);
  EXPECT_TRUE(meta.at("Local Area Connection* 2").up);
  EXPECT_FALSE(meta.at("eth0").virtual_);
  EXPECT_FALSE(meta.at("eth0").up);
  EXPECT_EQ(meta.at("eth0").description, "");
}

}  // namespace
}  // namespace sorvik
