// Per-adapter cumulative byte counters and the adapter table, the two things the sampling loop
// and the adapter list read from the system. Implementations are stateless per call and may be
// called from several threads at once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct CounterReading {
  std::string name;  // the adapter's friendly name
  uint64_t recv = 0;
  uint64_t sent = 0;
};

class CounterSource {
 public:
  virtual ~CounterSource() = default;
  // Every adapter's counters in one query; nullopt when any adapter's counters can't be read.
  virtual std::optional<std::vector<CounterReading>> readCounters() = 0;
};

struct UnicastAddress {
  bool ipv4 = false;          // also true for an IPv4 address held in IPv4-mapped IPv6 form
  std::string text;           // dotted IPv4 or compressed IPv6 text, without prefix
  int prefixLength = 0;
  bool ipv6LinkLocal = false;
};

struct AdapterEntry {
  int index = 0;
  std::string name;
  int64_t mtu = -1;  // -1 when unknown
  std::vector<uint8_t> hardwareAddress;
  bool up = false;
  bool loopback = false;
  std::vector<UnicastAddress> addresses;
};

// What the platform says about an adapter beyond the interface list.
struct adapterDetail {
  std::string description;
  bool tunnel = false;
};

class InterfaceTable {
 public:
  virtual ~InterfaceTable() = default;
  // Every adapter whatever its state, with its unicast addresses when `withAddresses` (the
  // classification doesn't need them and skips their query); nullopt when the list can't be read.
  virtual std::optional<std::vector<AdapterEntry>> listAdapters(bool withAddresses) = 0;
  // Friendly name → detail; empty when the table can't be read.
  virtual std::map<std::string, adapterDetail> adapterDetails() = 0;
};

// A TCP connect with a time limit for the whole attempt, name resolution included.
class TcpProber {
 public:
  virtual ~TcpProber() = default;
  // Connection time in milliseconds (never below 0.1), or -1 on any failure.
  virtual double probe(const std::string& hostPort) = 0;
};

}  // namespace sorvik
