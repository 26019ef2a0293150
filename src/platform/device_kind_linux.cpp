/*
 * Gives a network link a readable description and a boolean that the table below sets for tunnels.
 * Both come from the link's rtnetlink kind, its hardware type, and what sysfs and the udev
 * database hold for it. describeLink tries the cases in a fixed order: loopback, tun, VLAN, the
 * listed software kinds, PPP and IP-tunnel hardware types, and any other kind. After those it
 * checks for real hardware when a device link exists, and otherwise falls back to a generic
 * virtual device.
 */
#include "platform/device_kind_linux.h"

#include <linux/if_arp.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace sorvik {

namespace {

namespace fs = std::filesystem;

struct SoftwareKind {
  std::string_view kind;  // rtnetlink link kind
  std::string_view description;
  bool tunnel;
};

// Software devices whose traffic either never leaves the machine or is already counted on the
// hardware device below them: all are described as virtual. PPP and WWAN links are uplinks of
// their own and are not.
constexpr std::array<SoftwareKind, 27> kSoftwareKinds{{
    {"veth", "Virtual Ethernet pair (veth)", false},
    {"bridge", "Virtual bridge", false},
    {"openvswitch", "Virtual switch (Open vSwitch)", false},
    {"dummy", "Virtual dummy device", false},
    {"ifb", "Virtual intermediate functional block", false},
    {"vrf", "Virtual routing and forwarding device", false},
    {"bond", "Virtual bond of network adapters", false},
    {"team", "Virtual team of network adapters", false},
    {"macvlan", "Virtual MACVLAN device", false},
    {"macvtap", "Virtual MACVTAP device", false},
    {"ipvlan", "Virtual IPVLAN device", false},
    {"ipvtap", "Virtual IPVTAP device", false},
    {"vxlan", "Virtual VXLAN tunnel", false},
    {"geneve", "Virtual Geneve tunnel", false},
    {"wireguard", "WireGuard tunnel", true},
    {"ipip", "Virtual IP-in-IP tunnel", true},
    {"sit", "Virtual IPv6-in-IPv4 tunnel (sit)", true},
    {"gre", "Virtual GRE tunnel", true},
    {"gretap", "Virtual GRE Ethernet tunnel", true},
    {"erspan", "Virtual ERSPAN tunnel", true},
    {"ip6tnl", "Virtual IPv6 tunnel", true},
    {"ip6gre", "Virtual IPv6 GRE tunnel", true},
    {"ip6gretap", "Virtual IPv6 GRE Ethernet tunnel", true},
    {"vti", "Virtual IPsec tunnel (vti)", true},
    {"vti6", "Virtual IPsec tunnel (vti6)", true},
    {"xfrm", "Virtual IPsec interface (xfrm)", true},
    {"ppp", "PPP link", false},
}};

std::string readLine(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  return line;
}

// Reads the udev record for the interface index and returns the value of the first line starting
// with "E:" plus the key and "="; a missing record or key gives "".
std::string udevProperty(int ifindex, std::string_view key) {
  std::ifstream in("/run/udev/data/n" + std::to_string(ifindex));
  const std::string prefix = "E:" + std::string(key) + "=";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "";
}

adapterDetail describeTun(const LinkMessage& link, const fs::path& dev) {
  constexpr unsigned long kIffTun = 0x1;  // IFF_TUN of <linux/if_tun.h>
  // A missing or empty tun_flags reads as 0, leaving the ARPHRD_NONE hardware type as the only
  // sign of TUN.
  const unsigned long flags = std::strtoul(readLine(dev / "tun_flags").c_str(), nullptr, 16);
  const bool tun = (flags & kIffTun) != 0 || link.arphrd == ARPHRD_NONE;
  // TUN gets the boolean true, TAP false.
  return tun ? adapterDetail{"Virtual TUN device", true} : adapterDetail{"Virtual TAP device", false};
}

// What kind of hardware: Wi-Fi, WWAN, USB or wired.
std::string hardwareKind(const fs::path& dev) {
  std::error_code ec;
  // The error_code overloads keep a missing path from throwing; it just tests false.
  if (fs::exists(dev / "wireless", ec) || fs::exists(dev / "phy80211", ec)) return "Wi-Fi adapter";
  if (readLine(dev / "uevent").find("DEVTYPE=wwan") != std::string::npos) return "WWAN modem";
  const fs::path subsystem = fs::read_symlink(dev / "device" / "subsystem", ec);
  // A failed read_symlink sets ec, so only a resolved subsystem link named usb marks a USB
  // adapter.
  if (!ec && subsystem.filename() == "usb") return "USB network adapter";
  return "Ethernet adapter";
}

adapterDetail describeHardware(const LinkMessage& link, const fs::path& dev) {
  std::error_code ec;
  const std::string driver = fs::read_symlink(dev / "device" / "driver", ec).filename().string();
  // The model only: a vendor name such as VMware would make a guest's only uplink "virtual".
  const std::string model = udevProperty(link.index, "ID_MODEL_FROM_DATABASE");
  // With model M, a Wi-Fi device and driver d, the text is "M, Wi-Fi adapter (driver d)"; without
  // a model it starts at the kind.
  std::string text = model.empty() ? hardwareKind(dev) : model + ", " + hardwareKind(dev);
  if (!driver.empty()) text += " (driver " + driver + ")";
  return {text, false};
}

}  // namespace

adapterDetail describeLink(const LinkMessage& link, const std::string& parentName,
                           const std::string& sysfsNet) {
  const fs::path dev = fs::path(sysfsNet) / link.name;
  if (link.flags & IFF_LOOPBACK) return {"Software loopback interface", false};
  if (link.kind == "tun") return describeTun(link, dev);
  if (link.kind == "vlan") {
    // Example: a VLAN whose parent is eth0 reads "Virtual LAN (802.1Q VLAN) on eth0".
    return {"Virtual LAN (802.1Q VLAN)" + (parentName.empty() ? "" : " on " + parentName), false};
  }
  for (const SoftwareKind& k : kSoftwareKinds) {
    if (link.kind == k.kind) return {std::string(k.description), k.tunnel};
  }
  // Reached only when no kind matched, so a PPP device without a kind is still named as a PPP
  // link.
  if (link.arphrd == ARPHRD_PPP) return {"PPP link", false};
  switch (link.arphrd) {
    case ARPHRD_TUNNEL: case ARPHRD_TUNNEL6: case ARPHRD_SIT: case ARPHRD_IPGRE:
    case ARPHRD_IP6GRE:
      return {"Virtual IP tunnel", true};
    default: break;
  }
  // Any unlisted kind, say "nlmon", becomes "Virtual nlmon device".
  if (!link.kind.empty()) return {"Virtual " + link.kind + " device", false};
  std::error_code ec;
  // Only a link with a sysfs device entry is treated as hardware; a kindless link without one gets
  // the generic text.
  if (fs::exists(dev / "device", ec)) return describeHardware(link, dev);
  return {"Virtual network device", false};
}

}  // namespace sorvik
