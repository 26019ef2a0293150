/*
 * Speaks rtnetlink in request-and-dump style. The constructor opens and binds a NETLINK_ROUTE
 * socket, dump sends one request with a fresh sequence number and reads datagrams until the
 * kernel's done message, and parseLink turns each link message into a LinkMessage through the
 * attribute walkers. A socket whose open or bind failed keeps fd_ at -1, and every dump on it
 * returns false.
 */
#include "platform/netlink_linux.h"

#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sorvik {

namespace {

// Large enough for the biggest dump datagram the kernel sends (it caps them near 32 KiB).
constexpr size_t kRecvBuffer = 64 * 1024;

template <class T>
T readAttr(const rtattr* a) {
  T v{};
  std::memcpy(&v, RTA_DATA(a), std::min(sizeof(T), static_cast<size_t>(RTA_PAYLOAD(a))));
  return v;
}

std::string attrString(const rtattr* a) {
  const char* p = static_cast<const char*>(RTA_DATA(a));
  // strnlen stops at the payload's end, so a name without its terminating NUL is still bounded.
  return std::string(p, strnlen(p, RTA_PAYLOAD(a)));
}

void parseLinkInfo(const rtattr* info, LinkMessage& link) {
  int len = static_cast<int>(RTA_PAYLOAD(info));
  for (auto* a = static_cast<const rtattr*>(RTA_DATA(info)); RTA_OK(a, len); a = RTA_NEXT(a, len)) {
    if (a->rta_type == IFLA_INFO_KIND) link.kind = attrString(a);
    if (a->rta_type == IFLA_INFO_SLAVE_KIND) link.slaveKind = attrString(a);
  }
}

void parseLinkAttr(const rtattr* a, LinkMessage& link) {
  switch (a->rta_type) {
    case IFLA_IFNAME: link.name = attrString(a); break;
    case IFLA_MTU: {
      const uint32_t mtu = readAttr<uint32_t>(a);
      // UINT32_MAX maps to -1, the same "unknown" value LinkMessage starts with.
      link.mtu = mtu == UINT32_MAX ? -1 : static_cast<int64_t>(mtu);
      break;
    }
    case IFLA_OPERSTATE: link.operstate = readAttr<uint8_t>(a); break;
    case IFLA_LINK: link.parentIndex = readAttr<int32_t>(a); break;
    case IFLA_LINKINFO: parseLinkInfo(a, link); break;
    case IFLA_ADDRESS: {
      const auto* p = static_cast<const uint8_t*>(RTA_DATA(a));
      link.hwaddr.assign(p, p + RTA_PAYLOAD(a));
      break;
    }
    case IFLA_STATS64: {
      // A shorter statistics block is skipped and hasStats64 stays false, which the counter source
      // treats as an unreadable adapter.
      if (RTA_PAYLOAD(a) < sizeof(rtnl_link_stats64)) break;
      const auto st = readAttr<rtnl_link_stats64>(a);
      link.hasStats64 = true;
      link.rxBytes = st.rx_bytes;
      link.txBytes = st.tx_bytes;
      break;
    }
    default: break;
  }
}

}  // namespace

NetlinkSocket::NetlinkSocket() : buf_(kRecvBuffer) {
  fd_ = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd_ < 0) return;
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  // Binding with nl_pid 0 lets the kernel assign the socket's port id.
  if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

NetlinkSocket::~NetlinkSocket() {
  if (fd_ >= 0) close(fd_);
}

bool NetlinkSocket::dump(uint16_t type, const std::function<void(const nlmsghdr&)>& onMessage) {
  if (fd_ < 0) return false;
  struct {
    nlmsghdr h;
    rtgenmsg g;
  } req{};
  req.h.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
  req.h.nlmsg_type = type;
  req.h.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  // Each request takes a new sequence number, so messages still queued from an earlier, abandoned
  // dump are skipped below.
  req.h.nlmsg_seq = ++seq_;
  req.g.rtgen_family = AF_UNSPEC;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (sendto(fd_, &req, req.h.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
    return false;

  bool ok = true;
  for (;;) {
    const ssize_t n = recv(fd_, buf_.data(), buf_.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    int len = static_cast<int>(n);
    for (auto* h = reinterpret_cast<const nlmsghdr*>(buf_.data()); NLMSG_OK(h, len);
         h = NLMSG_NEXT(h, len)) {
      if (h->nlmsg_seq != seq_) continue;  // a late answer to an abandoned request
      // An interrupted dump is still read to NLMSG_DONE, its messages still reaching onMessage,
      // but the result is then false.
      if (h->nlmsg_flags & NLM_F_DUMP_INTR) ok = false;
      if (h->nlmsg_type == NLMSG_DONE) return ok;
      // Returns at once, leaving any later datagrams of this answer unread; NetlinkCounterSource
      // drops its socket after any failed dump.
      if (h->nlmsg_type == NLMSG_ERROR) return false;
      onMessage(*h);
    }
  }
}

std::optional<LinkMessage> parseLink(const nlmsghdr& h) {
  if (h.nlmsg_type != RTM_NEWLINK || h.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
    return std::nullopt;
  const auto* ifi = static_cast<const ifinfomsg*>(NLMSG_DATA(&h));
  LinkMessage link;
  link.index = ifi->ifi_index;
  link.flags = ifi->ifi_flags;
  link.arphrd = ifi->ifi_type;
  int len = static_cast<int>(IFLA_PAYLOAD(&h));
  for (const rtattr* a = IFLA_RTA(ifi); RTA_OK(a, len); a = RTA_NEXT(a, len)) parseLinkAttr(a, link);
  // A link without IFLA_IFNAME is rejected; both callers key adapters by name.
  if (link.name.empty()) return std::nullopt;
  return link;
}

}  // namespace sorvik
