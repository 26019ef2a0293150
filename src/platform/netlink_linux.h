// A minimal rtnetlink client: one dump request at a time over a NETLINK_ROUTE socket, and the
// parsing of link messages into plain values. Used by the counter source and the adapter table.
// A NetlinkSocket is not shared between threads; parse functions are pure.
#pragma once

#include <linux/netlink.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class NetlinkSocket {
 public:
  NetlinkSocket();
  ~NetlinkSocket();
  NetlinkSocket(const NetlinkSocket&) = delete;
  NetlinkSocket& operator=(const NetlinkSocket&) = delete;

  bool valid() const { return fd_ >= 0; }
  // Sends a dump request (`type` RTM_GETLINK or RTM_GETADDR) and hands every answer message to
  // `onMessage`. False when the socket fails, the kernel answers an error or the dump was
  // interrupted by a concurrent change (the answer would be inconsistent).
  bool dump(uint16_t type, const std::function<void(const nlmsghdr&)>& onMessage);

 private:
  int fd_ = -1;
  uint32_t seq_ = 0;
  std::vector<char> buf_;
};

struct LinkMessage {
  int index = 0;
  std::string name;
  unsigned flags = 0;          // IFF_*
  unsigned short arphrd = 0;   // ARPHRD_* link type
  uint8_t operstate = 0;       // IF_OPER_*
  int64_t mtu = -1;
  std::vector<uint8_t> hwaddr;
  std::string kind;            // rtnl link kind ("veth", "bridge", ...), "" for hardware
  std::string slaveKind;       // kind of the master when enslaved ("bridge", "bond")
  int parentIndex = 0;         // IFLA_LINK: lower device of a vlan, macvlan, ...
  bool hasStats64 = false;
  uint64_t rxBytes = 0;
  uint64_t txBytes = 0;
};

// Parses an RTM_NEWLINK message; nullopt when it isn't one or has no name.
std::optional<LinkMessage> parseLink(const nlmsghdr& h);

}  // namespace sorvik
