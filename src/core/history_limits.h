// Bounds on the counts that history queries take from the page. The page asks for at most 90
// days and 12 months; the bounds only keep a hostile or mistaken request from exhausting memory.
#pragma once

#include <cstdint>

namespace sorvik {

inline constexpr int64_t kMaxQueryDays = 36'600;   // a century of days
inline constexpr int64_t kMaxQueryMonths = 1'200;  // a century of months

// `requested` brought into [1, limit]: zero or negative asks for one entry.
int64_t clampCount(int64_t requested, int64_t limit);

}  // namespace sorvik
