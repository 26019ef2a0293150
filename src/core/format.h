// Human-readable byte counts and rates for the tray tooltip and system notifications.
// (The page has formatters of its own.) Pure functions, any thread.
#pragma once

#include <string>

namespace sorvik {

// 512 → "512 B", 1536 → "1.5 KB", 1048575 → "1024.0 KB" (1024-based, up to TB).
std::string humanBytes(double bytes);
// "bits": decimal bit rates ("12.5 Mbps"); anything else: humanBytes + "/s".
std::string formatRate(const std::string& units, double bytesPerSec);

}  // namespace sorvik
