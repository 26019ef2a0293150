// The rolling latency window: the last 40 probe results. `add` comes from the latency loop,
// `reset` from a page call, `stat` from the sampling loop; each takes only the tracker's lock.
#pragma once

#include <string>
#include <vector>

#include "core/mutex.h"
#include "core/records.h"

namespace sorvik {

class latencyTracker {
 public:
  static constexpr size_t kWindow = 40;

  void add(const std::string& host, double ms) EXCLUDES(mu_);
  void reset() EXCLUDES(mu_);
  LatencyStat stat() const EXCLUDES(mu_);

 private:
  mutable Mutex mu_;
  std::vector<double> samples_ GUARDED_BY(mu_);
  std::string host_ GUARDED_BY(mu_);
};

}  // namespace sorvik
