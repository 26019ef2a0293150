/*
 * Keeps the last kWindow probe results and the host of the latest one under one mutex. add appends
 * and trims, and stat computes its figures over that window. A negative sample counts as a lost
 * probe.
 */
#include "core/latency.h"

#include <cmath>
#include <limits>

namespace sorvik {

void latencyTracker::add(const std::string& host, double ms) {
  MutexLock lock(mu_);
  host_ = host;
  samples_.push_back(ms);
  // Keeps only the newest 40, so the 41st add drops the oldest.
  if (samples_.size() > kWindow) samples_.erase(samples_.begin(), samples_.end() - kWindow);
}

void latencyTracker::reset() {
  MutexLock lock(mu_);
  samples_.clear();  // the host stays until the next result names a new one
}

LatencyStat latencyTracker::stat() const {
  MutexLock lock(mu_);
  LatencyStat s;
  s.Samples = samples_;
  s.Host = host_;
  if (samples_.empty()) return s;
  s.Last = samples_.back();

  // min is stored only when some probe succeeded, so an all-loss window leaves Min at 0.
  double sum = 0, jitterSum = 0, prev = -1, min = std::numeric_limits<double>::max();
  int successes = 0, losses = 0, pairs = 0;
  for (double v : samples_) {
    if (v < 0) {
      ++losses;
      prev = -1;  // a loss breaks the pair of its neighbours
      continue;
    }
    sum += v;
    ++successes;
    if (v < min) min = v;
    if (prev >= 0) {
      jitterSum += std::fabs(v - prev);
      ++pairs;
    }
    prev = v;
  }
  if (successes > 0) {
    s.Avg = sum / successes;
    s.Min = min;
  }
  // Jitter is the mean absolute step between neighbouring successful samples.
  s.Jitter = pairs > 0 ? jitterSum / pairs : 0;
  // Loss is a percentage of every sample, lost or not, e.g. 1 loss in 5 gives 20.
  s.Loss = static_cast<double>(losses) / static_cast<double>(samples_.size()) * 100;
  return s;
}

}  // namespace sorvik
