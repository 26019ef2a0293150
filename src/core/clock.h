// The program's notion of "now". Every computation that depends on the instant takes it from a
// Clock, so tests can run any operation at any instant. Safe to call from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace sorvik {

using Clock_ = std::chrono::system_clock;
using TimePoint = std::chrono::time_point<Clock_, std::chrono::nanoseconds>;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
};

class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return Clock_::now(); }
};

// A clock that tests set by hand.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(TimePoint t = {}) : ns_(t.time_since_epoch().count()) {}
  TimePoint now() const override { return TimePoint(std::chrono::nanoseconds(ns_.load())); }
  void set(TimePoint t) { ns_ = t.time_since_epoch().count(); }
  void advance(std::chrono::nanoseconds d) { ns_ += d.count(); }

 private:
  std::atomic<int64_t> ns_;
};

inline int64_t unixMillis(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

inline int64_t unixNanos(TimePoint t) { return t.time_since_epoch().count(); }

}  // namespace sorvik
