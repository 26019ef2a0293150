// Which adapters count: the virtual-adapter pattern, the per-adapter classification that the
// sampling loop caches, and the adapter list shown to the page. Free of shared state: every call
// builds new values; the compiled pattern is read-only after start. Any thread.
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/monitor.h"
#include "core/records.h"
#include "platform/net_counters.h"

namespace sorvik {

// The pattern as written; its leading "(?i)" asks for case-insensitive matching, which the
// compiled form gets through the icase flag (ECMAScript syntax has no inline flags).
inline constexpr char kVirtualAdapterPatternText[] =
    "(?i)vethernet|virtual|vmware|virtualbox|vbox|hyper-v|wsl|docker|loopback|pseudo|isatap|"
    "teredo|6to4|bluetooth|npcap|tap-|wintun|wireguard|tailscale|zerotier|hamachi|"
    "local area connection\\*|kernel debug";

// Compiled once, before the process entry; matched anywhere in a text.
extern const std::regex virtualAdapterPattern;

bool isVirtual(const std::string& name, const std::string& description, bool tunnel);

// Name → classification of every adapter; empty when the interface list can't be read.
std::map<std::string, ifaceMeta> loadIfaceMeta(InterfaceTable& table);

// "0A:1B:2C:3D:4E:5F"; "" for an empty address.
std::string formatMac(const std::vector<uint8_t>& hw);

// The page's adapter list from the system's list and details, with `selected` the Interface
// setting: loopback left out, counted rule applied, sorted counted → up → name.
std::vector<InterfaceInfo> buildInterfaceList(const std::vector<AdapterEntry>& adapters,
                                              const std::map<std::string, adapterDetail>& details,
                                              const std::string& selected);

}  // namespace sorvik
