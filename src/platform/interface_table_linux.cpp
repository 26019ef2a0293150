/*
 * Builds the Linux adapter table from rtnetlink. A link dump gives each adapter's index, name,
 * MTU, hardware address and state, and an optional address dump attaches unicast addresses to the
 * adapters by index. adapterDetails runs its own link dump, maps indexes to names so a stacked
 * device can name its parent, and hands each link to describeLink. Each public call opens its own
 * NetlinkSocket, so calls share no socket.
 */
#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <linux/if.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>

#include <cstring>

#include "platform/device_kind_linux.h"
#include "platform/net_counters_linux.h"
#include "platform/netlink_linux.h"

namespace sorvik {

namespace {

bool isUp(const LinkMessage& link) {
  if (link.operstate == IF_OPER_UP) return true;
  // Devices without carrier detection (tun, wireguard, ppp, dummy) report "unknown" while they
  // carry traffic; the administrative and running flags tell.
  return link.operstate == IF_OPER_UNKNOWN && (link.flags & IFF_UP) && (link.flags & IFF_RUNNING);
}

std::optional<UnicastAddress> parseAddress(const ifaddrmsg& ifa, const rtattr* local,
                                           const rtattr* address) {
  const rtattr* a = local ? local : address;  // IFA_ADDRESS is the peer on point-to-point links
  if (!a) return std::nullopt;
  UnicastAddress out;
  out.prefixLength = ifa.ifa_prefixlen;
  char text[INET6_ADDRSTRLEN] = {};
  // The payload length is checked first, so a short attribute makes the address unreadable instead
  // of being read past its end.
  if (ifa.ifa_family == AF_INET && RTA_PAYLOAD(a) >= sizeof(in_addr)) {
    out.ipv4 = inet_ntop(AF_INET, RTA_DATA(a), text, sizeof text) != nullptr;
  } else if (ifa.ifa_family == AF_INET6 && RTA_PAYLOAD(a) >= sizeof(in6_addr)) {
    in6_addr v6;
    std::memcpy(&v6, RTA_DATA(a), sizeof v6);
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      out.ipv4 = inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text) != nullptr;
    } else if (inet_ntop(AF_INET6, &v6, text, sizeof text) == nullptr) {
      return std::nullopt;
    }
    // Link-local is flagged only for real IPv6 addresses, never for the mapped form.
    out.ipv6LinkLocal = !out.ipv4 && IN6_IS_ADDR_LINKLOCAL(&v6);
  } else {
    return std::nullopt;
  }
  if (text[0] == '\0') return std::nullopt;
  out.text = text;
  return out;
}

void addAddress(const nlmsghdr& h, std::vector<AdapterEntry>& adapters) {
  if (h.nlmsg_type != RTM_NEWADDR || h.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) return;
  const auto* ifa = static_cast<const ifaddrmsg*>(NLMSG_DATA(&h));
  const rtattr *local = nullptr, *address = nullptr;
  // len counts down as RTA_NEXT advances, so RTA_OK stops at the payload's end; when an attribute
  // type repeats, the last one wins.
  int len = static_cast<int>(IFA_PAYLOAD(&h));
  for (const rtattr* a = IFA_RTA(ifa); RTA_OK(a, len); a = RTA_NEXT(a, len)) {
    if (a->rta_type == IFA_LOCAL) local = a;
    if (a->rta_type == IFA_ADDRESS) address = a;
  }
  std::optional<UnicastAddress> parsed = parseAddress(*ifa, local, address);
  if (!parsed) return;  // an address that can't be read is left out
  for (AdapterEntry& e : adapters) {
    // Matching goes by index over the whole list; an address whose index isn't among the dumped
    // links is dropped.
    if (e.index == static_cast<int>(ifa->ifa_index)) e.addresses.push_back(std::move(*parsed));
  }
}

std::optional<std::vector<LinkMessage>> dumpLinks(NetlinkSocket& sock) {
  std::vector<LinkMessage> links;
  const bool ok = sock.dump(RTM_GETLINK, [&](const nlmsghdr& h) {
    if (auto link = parseLink(h)) links.push_back(std::move(*link));
  });
  if (!ok) return std::nullopt;
  return links;
}

}  // namespace

LinuxInterfaceTable::LinuxInterfaceTable(std::string sysfsNet) : sysfsNet_(std::move(sysfsNet)) {}

std::optional<std::vector<AdapterEntry>> LinuxInterfaceTable::listAdapters(bool withAddresses) {
  NetlinkSocket sock;
  std::optional<std::vector<LinkMessage>> links = dumpLinks(sock);
  if (!links) return std::nullopt;
  std::vector<AdapterEntry> adapters;
  adapters.reserve(links->size());
  for (LinkMessage& l : *links) {
    AdapterEntry e;
    e.index = l.index;
    e.name = std::move(l.name);
    e.mtu = l.mtu;
    e.hardwareAddress = std::move(l.hwaddr);
    e.up = isUp(l);
    e.loopback = (l.flags & IFF_LOOPBACK) != 0;
    adapters.push_back(std::move(e));
  }
  // Without addresses the list is still the list; the page shows the adapters bare.
  if (withAddresses) sock.dump(RTM_GETADDR, [&](const nlmsghdr& h) { addAddress(h, adapters); });
  return adapters;
}

std::map<std::string, adapterDetail> LinuxInterfaceTable::adapterDetails() {
  NetlinkSocket sock;
  std::optional<std::vector<LinkMessage>> links = dumpLinks(sock);
  std::map<std::string, adapterDetail> out;
  if (!links) return out;
  std::map<int, std::string> names;
  for (const LinkMessage& l : *links) names[l.index] = l.name;
  for (const LinkMessage& l : *links) {
    // A link whose IFLA_LINK is its own index, or an index absent from the dump (0 when the
    // attribute is missing), gets an empty parent name.
    const auto parent = l.parentIndex != l.index ? names.find(l.parentIndex) : names.end();
    out[l.name] = describeLink(l, parent == names.end() ? "" : parent->second, sysfsNet_);
  }
  return out;
}

}  // namespace sorvik
