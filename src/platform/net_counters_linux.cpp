/*
 * Reads every adapter's byte counters from one RTM_GETLINK dump over a socket kept between calls;
 * the mutex makes concurrent readings take turns on it.
 */
#include "platform/net_counters_linux.h"

#include <linux/rtnetlink.h>

#include "platform/netlink_linux.h"

namespace sorvik {

NetlinkCounterSource::NetlinkCounterSource() = default;
NetlinkCounterSource::~NetlinkCounterSource() = default;

std::optional<std::vector<CounterReading>> NetlinkCounterSource::readCounters() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!sock_ || !sock_->valid()) sock_ = std::make_unique<NetlinkSocket>();
  std::vector<CounterReading> out;
  bool complete = true;
  const bool ok = sock_->dump(RTM_GETLINK, [&](const nlmsghdr& h) {
    std::optional<LinkMessage> link = parseLink(h);
    // One link without 64-bit statistics turns the whole reading into nullopt, yet the dump still
    // runs to its end.
    if (!link || !link->hasStats64) {
      complete = false;
      return;
    }
    out.push_back({std::move(link->name), link->rxBytes, link->txBytes});
  });
  if (!ok) sock_.reset();  // a socket left mid-answer is not reused
  if (!ok || !complete) return std::nullopt;
  return out;
}

}  // namespace sorvik
