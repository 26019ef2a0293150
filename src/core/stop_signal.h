// Lets background loops sleep until a deadline yet wake at once when the App is destroyed
// (tests create and destroy many Apps; the real program never stops its loops).
#pragma once

#include <chrono>
#include <condition_variable>

#include "core/mutex.h"

namespace sorvik {

class StopSignal {
 public:
  void stop() {
    {
      MutexLock lock(mu_);
      stopped_ = true;
    }
    cv_.notify_all();
  }

  bool stopped() {
    MutexLock lock(mu_);
    return stopped_;
  }

  // Sleeps until `deadline`; returns false when woken by stop().
  template <class ClockT, class Dur>
  bool sleepUntil(std::chrono::time_point<ClockT, Dur> deadline) {
    std::unique_lock<std::mutex> lock(mu_.native());
    return !cv_.wait_until(lock, deadline, [this]() NO_THREAD_SAFETY_ANALYSIS { return stopped_; });
  }

  template <class Rep, class Period>
  bool sleepFor(std::chrono::duration<Rep, Period> d) {
    return sleepUntil(std::chrono::steady_clock::now() + d);
  }

 private:
  Mutex mu_;
  std::condition_variable cv_;
  bool stopped_ GUARDED_BY(mu_) = false;
};

}  // namespace sorvik
