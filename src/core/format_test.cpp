/*
 * Checks humanBytes and formatRate against tables of inputs and the exact strings expected. Each
 * failure streams its input, so the broken row is named.
 */
#include "core/format.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

TEST(HumanBytes, WorkedValues) {
  // The rows cover the clamp of negatives to 0, the 1024 boundary from both sides, and inputs
  // beyond TB, which stay in TB.
  const std::pair<double, const char*> cases[] = {
      {-5, "0 B"},         {0, "0 B"},          {512, "512 B"},         {1023, "1023 B"},
      {1536, "1.5 KB"},    {1048576, "1.0 MB"}, {1048575, "1024.0 KB"}, {1073741824.0 * 1536, "1.5 TB"},
      {1099511627776.0 * 4096, "4096.0 TB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(humanBytes(bytes), text) << bytes;
}

// Unit matching is case-sensitive, so "Bits" falls back to bytes and gives "100 B/s". 124.9 B/s is
// 999.2 bits, which prints "999 bps".
TEST(FormatRate, BytesAndBits) {
  struct Case {
    const char* units;
    double bps;
    const char* text;
  } cases[] = {
      {"bytes", 1536, "1.5 KB/s"},   {"Bits", 100, "100 B/s"},      {"bits", 100, "800 bps"},
      {"bits", 125, "1 Kbps"},       {"bits", 1562500, "12.5 Mbps"}, {"bits", 125000000, "1.00 Gbps"},
      {"bits", 124.9, "999 bps"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatRate(c.units, c.bps), c.text) << c.units << c.bps;
}

}  // namespace
}  // namespace sorvik
