// Sampling loop, live sample and adapter list.
#include <algorithm>

#include "core/app.h"
#include "core/format.h"
#include "core/interface_classification.h"
#include "core/json_records.h"
#include "core/local_time.h"

namespace sorvik {

namespace {

using std::chrono::seconds;

// Cached adapter classification is reused while it is at most 10 s old. A tick arriving later than
// that reloads it.
constexpr auto kMetaMaxAge = seconds(10);
// Period at which pollLoop checks for unsaved changes; clean data is not written.
constexpr auto kSavePeriod = seconds(15);
constexpr auto kProbePeriod = seconds(3);
// Hourly buckets are kept for this many days before today's local date; daily History is not
// pruned here.
constexpr int kPruneDays = 400;
constexpr size_t kHoursPerDay = 24;

// What one reading adds to the totals, and the sample it produces.
struct Reading {
  LiveSample sample;
  // Always above zero in a returned Reading, since readLocked yields nothing otherwise;
  // fillSampleLocked divides by it.
  double interval = 0;  // seconds since the previous reading
  uint64_t down = 0;
  uint64_t up = 0;
};

// When the chosen adapter is present in this reading, it alone counts. Otherwise an adapter counts
// only if its classification is known and it is up, not loopback and not virtual, so an adapter
// missing from the table is never counted.
bool isCounted(const std::string& name, const ifaceMeta* meta, const std::string& selected,
               bool selectionInForce) {
  if (selectionInForce) return name == selected;
  return meta && meta->up && !meta->loopback && !meta->virtual_;
}

void refreshMetaLocked(monitor& mon, InterfaceTable* table, TimePoint now) REQUIRES(mon.mu) {
  if (mon.meta && now - mon.metaAt <= kMetaMaxAge) return;
  // Without an interface table the map is empty, so only an explicitly selected adapter can be
  // counted.
  mon.meta = table ? loadIfaceMeta(*table) : std::map<std::string, ifaceMeta>{};
  mon.metaAt = now;
}

// One counter entry: its rate, and its growth added to the reading when it counts.
IfaceRate measureLocked(monitor& mon, const CounterReading& c, bool first, double interval,
                        bool counted, Reading& r) REQUIRES(mon.mu) {
  IfaceRate rate{c.name, 0, 0, c.recv, c.sent, counted};
  // try_emplace stores the current counters as the baseline for a name seen for the first time.
  // The old pair is copied before the entry is overwritten below.
  auto [it, isNew] = mon.prev->try_emplace(c.name, nicCounters{c.recv, c.sent});
  const nicCounters old = it->second;
  it->second = {c.recv, c.sent};
  // A counter that went down (adapter reset or re-created) only sets the new baseline.
  if (isNew || first || interval <= 0 || c.recv < old.recv || c.sent < old.sent) return rate;
  // Example: a baseline of recv 1000 and a new recv of 4000 over an interval of 2 s gives down
  // 3000 and DownBps 1500.
  const uint64_t down = c.recv - old.recv, up = c.sent - old.sent;
  rate.DownBps = static_cast<double>(down) / interval;
  rate.UpBps = static_cast<double>(up) / interval;
  // Uncounted adapters still report their rate in the sample but add nothing to session or day
  // totals.
  if (counted) {
    r.down += down;
    r.up += up;
  }
  return rate;
}

// Steps under the monitor's lock: rates, session and peaks. Nothing on the first reading.
std::optional<Reading> readLocked(monitor& mon, const std::vector<CounterReading>& counters,
                                  TimePoint now, const std::string& selected) REQUIRES(mon.mu) {
  const bool first = !mon.prev.has_value();
  // On the first reading prevTime has never been set, so the interval is meaningless; every
  // counter only becomes a baseline.
  if (first) mon.prev.emplace();
  const double interval = std::chrono::duration<double>(now - mon.prevTime).count();
  // The selection applies only if that adapter appears in this reading. If it disappears, counting
  // falls back to the automatic rule until it returns.
  const bool selectionInForce =
      !selected.empty() && std::any_of(counters.begin(), counters.end(),
                                       [&](const CounterReading& c) { return c.name == selected; });
  Reading r;
  r.interval = interval;
  for (const CounterReading& c : counters) {
    const auto m = mon.meta->find(c.name);
    const ifaceMeta* meta = m == mon.meta->end() ? nullptr : &m->second;
    // Loopback keeps its baseline current but is left out of both the sample's adapter list and
    // the totals.
    if (meta && meta->loopback) {
      (*mon.prev)[c.name] = {c.recv, c.sent};
      continue;
    }
    const bool counted = isCounted(c.name, meta, selected, selectionInForce);
    r.sample.Interfaces.push_back(measureLocked(mon, c, first, interval, counted, r));
  }
  mon.prevTime = now;
  // Baselines and prevTime are already updated, so after a backward or zero clock step the next
  // reading measures from this one.
  if (first || interval <= 0) return std::nullopt;
  return r;
}

void fillSampleLocked(monitor& mon, TimePoint now, Reading& r) REQUIRES(mon.mu) {
  mon.sessionDown += r.down;
  mon.sessionUp += r.up;
  LiveSample& s = r.sample;
  s.DownloadBps = static_cast<double>(r.down) / r.interval;
  s.UploadBps = static_cast<double>(r.up) / r.interval;
  mon.peakDown = std::max(mon.peakDown, s.DownloadBps);
  mon.peakUp = std::max(mon.peakUp, s.UploadBps);
  // Counted adapters come first, each group ordered by name.
  std::stable_sort(s.Interfaces.begin(), s.Interfaces.end(),
                   [](const IfaceRate& a, const IfaceRate& b) {
                     if (a.Counted != b.Counted) return a.Counted;
                     return a.Name < b.Name;
                   });
  s.Timestamp = unixMillis(now);
  s.SessionDown = mon.sessionDown;
  s.SessionUp = mon.sessionUp;
  s.SessionStart = unixMillis(mon.sessionStart);
  s.PeakDown = mon.peakDown;
  s.PeakUp = mon.peakUp;
}

// Adds the reading to the day and hour it closes; returns the day's totals after.
DayTotal bookLocked(persisted& data, const std::string& day, int hour, uint64_t down,
                    uint64_t up) {
  // operator[] creates the day's total and hour list on the first booking of that day.
  DayTotal& total = data.History[day];
  total.Date = day;
  total.Down += down;
  total.Up += up;
  std::vector<HourBucket>& hours = data.Hourly[day];
  // Growing pads with zero buckets; shrinking keeps the first 24.
  if (hours.size() != kHoursPerDay) hours.resize(kHoursPerDay);  // keeps the first 24 entries
  hours[static_cast<size_t>(hour)].Down += down;
  hours[static_cast<size_t>(hour)].Up += up;
  return total;
}

}  // namespace

// Session totals and peaks restart, but the counter baselines in prev are kept, so the next rate
// is measured as usual.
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
  const Clock& clock = *env_.clock;
  const TimePoint start = clock.now();
  // Ticks fall on whole seconds, starting with the first whole second after start; saves run every
  // 15 s from start itself.
  Ticker ticks(std::chrono::floor<seconds>(start) + seconds(1), seconds(1));
  Ticker saves(start + kSavePeriod, kSavePeriod);
  for (;;) {
    const TimePoint wake = std::min(ticks.next(), saves.next());
    const TimePoint now = clock.now();
    if (now < wake) {
      // The clock is read again after the sleep, so a wake-up never runs a tick early.
      if (!stop_.sleepFor(wake - now)) return;
      continue;
    }
    // When a tick and a save are both due, the tick runs first. The save still due is taken on the
    // next pass of the loop.
    if (ticks.due(now)) {
      tick(now);
      ticks.advance(clock.now());
    } else {
      if (isDirty()) save();
      saves.advance(clock.now());
    }
    // Checked after each step so a stop request is honoured even when the next wake time has
    // already passed.
    if (stop_.stopped()) return;
  }
}

void App::tick(TimePoint now) {
  if (!env_.counters) return;
  const std::optional<std::vector<CounterReading>> counters = env_.counters->readCounters();
  // A failed or empty read leaves baselines, session and totals untouched; the next successful
  // read measures across the gap.
  if (!counters || counters->empty()) return;
  // Read before the monitor's lock is taken, so no settings call is made while mon.mu is held.
  const std::string selected = GetSettings().Interface;

  std::optional<Reading> r;
  {
    MutexLock lock(mon.mu);
    refreshMetaLocked(mon, env_.interfaces, now);
    r = readLocked(mon, *counters, now, selected);
    if (r) fillSampleLocked(mon, now, *r);
  }
  if (!r) return;

  // The local date and hour of the tick choose the day key and hour bucket that receive the bytes.
  const LocalTime local = toLocal(now);
  const std::string day = dateKey(local.date);
  DayTotal today;
  std::string units;
  {
    MutexLock lock(mu);
    today = bookLocked(data, day, local.hour, r->down, r->up);
    // A reading of zero bytes still creates the day's entries but does not mark the data for
    // saving.
    if (r->down > 0 || r->up > 0) dirty = true;
    // Pruning runs only on a tick at exactly the top of a local hour; if that tick is not run,
    // pruning waits for the next hour.
    if (local.minute == 0 && local.second == 0) pruneHourlyLocked(now);
    // Copied so that formatting and the tooltip in publishSample run with mu released.
    units = data.settings.Units;
  }
  publishSample(now, local.second, std::move(r->sample), today, units);
}

void App::publishSample(TimePoint now, int localSecond, LiveSample s, const DayTotal& today,
                        const std::string& units) {
  s.TotalDown = today.Down;
  s.TotalUp = today.Up;
  s.Latency = lat.stat();
  {
    MutexLock lock(mon.mu);
    // Stored before the event is emitted, so a GetLastSample call prompted by the event sees this
    // sample.
    mon.last = s;
  }
  emitEvent("speed-update", toJson(s));
  Tray* tray = tray_.load();
  if (trayReady.load() && tray) {
    tray->setTooltip(std::string(kAppTitle) + "\n↓ " + formatRate(units, s.DownloadBps) +
                     "   ↑ " + formatRate(units, s.UploadBps) + "\nToday " +
                     humanBytes(static_cast<double>(today.Down) + static_cast<double>(today.Up)));
  }
  // Cap checks run on local seconds divisible by five: 0, 5, …, 55.
  if (localSecond % 5 == 0) checkCap(now);
}

void App::pruneHourlyLocked(TimePoint now) {
  const std::string oldest = dateKey(addDays(localDate(now), -kPruneDays));
  auto& hourly = data.Hourly;
  // Erases every day key that sorts before the cutoff day, i.e. the keys from the start of the map
  // up to the first one not less than it.
  hourly.erase(hourly.begin(), hourly.lower_bound(oldest));
}

std::vector<InterfaceInfo> App::GetInterfaces() {
  if (!env_.interfaces) return {};
  const std::optional<std::vector<AdapterEntry>> adapters = env_.interfaces->listAdapters(true);
  // A failed adapter listing gives an empty list rather than an error to the page.
  if (!adapters) return {};
  const std::string selected = GetSettings().Interface;
  return buildInterfaceList(*adapters, env_.interfaces->adapterDetails(), selected);
}

void App::latencyLoop() {
  using Steady = std::chrono::steady_clock;
  // Scheduled on the steady clock, so changes to the wall clock do not move the probe times.
  Steady::time_point next = Steady::now();
  while (!stop_.stopped()) {
    // The host is read again each round, so a settings change takes effect at the next probe.
    const std::string host = GetSettings().LatencyHost;
    // Without a prober, no probes are made, but the loop keeps its timing and still stops on
    // request.
    if (env_.prober) lat.add(host, env_.prober->probe(host));
    // A probe that overran its slot starts the next one at once; missed slots are dropped.
    next = std::max(next + kProbePeriod, Steady::now());
    if (!stop_.sleepUntil(next)) return;
  }
}

}  // namespace sorvik
