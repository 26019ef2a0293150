// Sampling loop, live sample and adapter list.
#include "core/app.h"

namespace sorvik {

void monitor::resetSession(TimePoint now) {
  MutexLock lock(mu);
  sessionStart = now;
  sessionDown = sessionUp = 0;
  peakDown = peakUp = 0;
}

void App::resetSession() { mon.resetSession(env_.clock->now()); }

Status App::ResetSession() {
  resetSession();
  return Status::ok();
}

LiveSample App::GetLastSample() {
  MutexLock lock(mon.mu);
  return mon.last;
}

void App::pollLoop() {
  // Sampling arrives with the traffic monitor; until then only the periodic save runs.
  while (stop_.sleepFor(std::chrono::seconds(15))) {
    if (isDirty()) save();
  }
}

void App::tick(TimePoint) {}

void App::pruneHourlyLocked(TimePoint) {}

std::vector<InterfaceInfo> App::GetInterfaces() { return {}; }

void App::latencyLoop() {
  while (!stop_.stopped()) {
    const std::string host = GetSettings().LatencyHost;
    if (env_.prober) lat.add(host, env_.prober->probe(host));
    if (!stop_.sleepFor(std::chrono::seconds(3))) return;
  }
}

}  // namespace sorvik
