// Linux implementations of the adapter interfaces: counters from one rtnetlink link dump with
// 64-bit statistics, the adapter table from link and address dumps plus sysfs, and a TCP probe
// whose time limit covers name resolution. All are safe to call from several threads.
#pragma once

#include <memory>
#include <mutex>

#include "platform/net_counters.h"

namespace sorvik {

class NetlinkSocket;

class NetlinkCounterSource final : public CounterSource {
 public:
  NetlinkCounterSource();
  ~NetlinkCounterSource() override;
  std::optional<std::vector<CounterReading>> readCounters() override;

 private:
  std::mutex mu_;  // the socket is reused between readings: one socket call fewer a second
  std::unique_ptr<NetlinkSocket> sock_;
};

class LinuxInterfaceTable final : public InterfaceTable {
 public:
  // `sysfsNet` is where the kernel's network devices appear (tests never need another).
  explicit LinuxInterfaceTable(std::string sysfsNet = "/sys/class/net");
  std::optional<std::vector<AdapterEntry>> listAdapters(bool withAddresses) override;
  std::map<std::string, adapterDetail> adapterDetails() override;

 private:
  std::string sysfsNet_;
};

class LinuxTcpProber final : public TcpProber {
 public:
  double probe(const std::string& hostPort) override;
};

}  // namespace sorvik
