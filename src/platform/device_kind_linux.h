// How a Linux network device is described in the adapter table: software devices say that they
// are virtual and of what kind, hardware devices name their kind, model and driver. The words
// are chosen so that the core's virtual-adapter pattern classifies each kind as intended (the
// table is in ARCHITECTURE.md). Pure apart from reading sysfs; any thread.
#pragma once

#include <string>

#include "platform/net_counters.h"
#include "platform/netlink_linux.h"

namespace sorvik {

// `sysfsNet` is the directory of network devices ("/sys/class/net"); `parentName` the lower
// device of a stacked device (a VLAN's NIC), "" when none or unknown.
adapterDetail describeLink(const LinkMessage& link, const std::string& parentName,
                           const std::string& sysfsNet);

}  // namespace sorvik
