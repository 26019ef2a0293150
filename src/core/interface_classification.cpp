/*
 * Decides which network adapters are virtual and builds the adapter records the app uses. A
 * case-insensitive regex, compiled during static initialisation, is searched for in an adapter's
 * name and description. loadIfaceMeta applies it to every adapter, loopback included.
 * buildInterfaceList turns the same inputs into page entries with MAC, MTU and addresses, decides
 * which adapters count and sorts them. An adapter missing from the detail map is treated as having
 * no description and no tunnel flag.
 */
#include "core/interface_classification.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace sorvik {

namespace {

std::regex compilePattern() {
  std::string_view text = kVirtualAdapterPatternText;
  constexpr std::string_view kCaseless = "(?i)";
  if (text.substr(0, kCaseless.size()) == kCaseless) text.remove_prefix(kCaseless.size());
  return std::regex(std::string(text),
                    std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
}

// Returns a function-local static empty detail when the name is absent, so the returned reference
// stays valid after the call.
const adapterDetail& detailOf(const std::map<std::string, adapterDetail>& details,
                              const std::string& name) {
  static const adapterDetail kNone;
  const auto it = details.find(name);
  return it == details.end() ? kNone : it->second;
}

void appendAddresses(const AdapterEntry& a, InterfaceInfo& info) {
  for (const UnicastAddress& addr : a.addresses) {
    const std::string text = addr.text + "/" + std::to_string(addr.prefixLength);
    if (addr.ipv4) {
      info.IPv4.push_back(text);
    } else if (!addr.ipv6LinkLocal) {
      info.IPv6.push_back(text);
    }
  }
}

}  // namespace

const std::regex virtualAdapterPattern = compilePattern();

// A tunnel flag settles the answer before any regex search. The description is searched only when
// the name does not match.
bool isVirtual(const std::string& name, const std::string& description, bool tunnel) {
  if (tunnel) return true;
  if (std::regex_search(name, virtualAdapterPattern)) return true;
  return std::regex_search(description, virtualAdapterPattern);
}

std::map<std::string, ifaceMeta> loadIfaceMeta(InterfaceTable& table) {
  std::map<std::string, ifaceMeta> out;
  const std::optional<std::vector<AdapterEntry>> adapters = table.listAdapters(false);
  if (!adapters) return out;
  const std::map<std::string, adapterDetail> details = table.adapterDetails();
  for (const AdapterEntry& a : *adapters) {
    const adapterDetail& d = detailOf(details, a.name);
    out[a.name] = ifaceMeta{a.up, a.loopback, isVirtual(a.name, d.description, d.tunnel),
                            d.description};
  }
  return out;
}

// Writes the high nibble first, in uppercase, so byte 0x0a becomes "0A".
std::string formatMac(const std::vector<uint8_t>& hw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : hw) {
    if (!out.empty()) out += ':';
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

std::vector<InterfaceInfo> buildInterfaceList(const std::vector<AdapterEntry>& adapters,
                                              const std::map<std::string, adapterDetail>& details,
                                              const std::string& selected) {
  // The setting takes over only when it exactly names an adapter in the full list, compared
  // case-sensitively and with loopback included. In that case only that adapter counts, even if it
  // is down or virtual. Otherwise every up, non-virtual adapter counts.
  const bool selectionInForce =
      !selected.empty() && std::any_of(adapters.begin(), adapters.end(),
                                       [&](const AdapterEntry& a) { return a.name == selected; });
  std::vector<InterfaceInfo> out;
  for (const AdapterEntry& a : adapters) {
    if (a.loopback) continue;
    const adapterDetail& d = detailOf(details, a.name);
    InterfaceInfo info;
    info.Name = a.name;
    info.Description = d.description;
    info.MAC = formatMac(a.hardwareAddress);
    info.MTU = a.mtu;
    info.Up = a.up;
    info.Virtual = isVirtual(a.name, d.description, d.tunnel);
    info.Counted = selectionInForce ? a.name == selected : info.Up && !info.Virtual;
    appendAddresses(a, info);
    out.push_back(std::move(info));
  }
  // Orders counted adapters first, then up ones, then by name in byte order, so uppercase names
  // sort before lowercase ones.
  std::stable_sort(out.begin(), out.end(), [](const InterfaceInfo& x, const InterfaceInfo& y) {
    if (x.Counted != y.Counted) return x.Counted;
    if (x.Up != y.Up) return x.Up;
    return x.Name < y.Name;
  });
  return out;
}

}  // namespace sorvik
