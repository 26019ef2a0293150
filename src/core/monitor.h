// Live-traffic state of the sampling loop. Its lock is never held together with the
// application lock `mu`; `tick` releases one before taking the other.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/mutex.h"
#include "core/records.h"

namespace sorvik {

struct nicCounters {
  uint64_t recv = 0;
  uint64_t sent = 0;
};

struct ifaceMeta {
  bool up = false;
  bool loopback = false;
  bool virtual_ = false;  // `virtual` is a C++ keyword
  std::string description;
};

// A periodic schedule on the program's clock that behaves like a ticker with a one-slot
// channel: a tick that falls due while the previous one still runs waits; any further ones are
// dropped. Used only by the loop that owns it.
class Ticker {
 public:
  Ticker(TimePoint first, std::chrono::nanoseconds period) : next_(first), period_(period) {}
  TimePoint next() const { return next_; }
  bool due(TimePoint now) const { return now >= next_; }
  // After a tick ran: schedules the next one, keeping at most one already due.
  void advance(TimePoint now) {
    next_ += period_;
    if (now - next_ >= period_) next_ += (now - next_) / period_ * period_;
  }

 private:
  TimePoint next_;
  std::chrono::nanoseconds period_;
};

struct monitor {
  Mutex mu;
  std::optional<std::map<std::string, nicCounters>> prev GUARDED_BY(mu);
  TimePoint prevTime GUARDED_BY(mu);
  TimePoint sessionStart GUARDED_BY(mu);
  uint64_t sessionDown GUARDED_BY(mu) = 0;
  uint64_t sessionUp GUARDED_BY(mu) = 0;
  double peakDown GUARDED_BY(mu) = 0;
  double peakUp GUARDED_BY(mu) = 0;
  std::optional<std::map<std::string, ifaceMeta>> meta GUARDED_BY(mu);
  TimePoint metaAt GUARDED_BY(mu);
  LiveSample last GUARDED_BY(mu);

  // Starts a new session at `now`: totals and peaks back to zero; counters, classification and
  // the last sample stay, so rates continue without a gap.
  void resetSession(TimePoint now) EXCLUDES(mu);
};

}  // namespace sorvik
