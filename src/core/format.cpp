/*
 * Turns byte counts and byte rates into short labels, printed with snprintf into a 64-byte buffer.
 * humanBytes divides by 1024 until the value is under 1024 or has reached TB. formatRate uses
 * humanBytes and appends "/s", unless units is exactly "bits"; then it multiplies by 8 and picks a
 * decimal scale.
 */
#include "core/format.h"

#include <cstdio>

namespace sorvik {

std::string humanBytes(double bytes) {
  if (bytes < 0) bytes = 0;
  char buf[64];
  if (bytes < 1024) {
    std::snprintf(buf, sizeof buf, "%.0f %s", bytes, "B");
    return buf;
  }
  static const char* kUnits[] = {"B", "KB", "MB", "GB", "TB"};
  int unit = 0;
  // The test runs before rounding and the unit cap keeps large values in TB. So 1048575 divides
  // once to 1023.999 and prints "1024.0 KB", and 4096 TB stays "4096.0 TB".
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  std::snprintf(buf, sizeof buf, "%.1f %s", bytes, kUnits[unit]);
  return buf;
}

std::string formatRate(const std::string& units, double bytesPerSec) {
  if (units != "bits") return humanBytes(bytesPerSec) + "/s";
  const double b = bytesPerSec * 8;
  char buf[64];
  // Thresholds are decimal and apply to the bit value. 125 B/s is 1000 bits, so it prints "1
  // Kbps".
  if (b >= 1e9) {
    std::snprintf(buf, sizeof buf, "%.2f Gbps", b / 1e9);
  } else if (b >= 1e6) {
    std::snprintf(buf, sizeof buf, "%.1f Mbps", b / 1e6);
  } else if (b >= 1000) {
    std::snprintf(buf, sizeof buf, "%.0f Kbps", b / 1000);
  } else {
    std::snprintf(buf, sizeof buf, "%.0f bps", b);
  }
  return buf;
}

}  // namespace sorvik
