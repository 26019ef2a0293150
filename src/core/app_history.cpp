// History queries, summary, billing cycle, cap alerts, export and reset.
#include "core/app.h"

namespace sorvik {

std::vector<DayTotal> App::GetHistory(int64_t) { return {}; }
std::vector<HourDay> App::GetHourlyRange(int64_t) { return {}; }
HourDay App::GetHourlyDay(const std::string& date) { return {date, std::nullopt}; }
std::vector<MonthTotal> App::GetMonthly(int64_t) { return {}; }
double App::GetMonthlyTotalGB() { return 0; }
Summary App::GetSummary() { return {}; }
cycleInfo App::cycleLocked(TimePoint) { return {}; }
void App::checkCap(TimePoint) {}
void App::notify(const std::string&, const std::string&) {}
Result<std::string> App::ExportCSV() { return Result<std::string>::fail("export isn't available yet"); }

// Clears the stored day and hour totals and the cap alert markers under mu, so alerts can fire
// again on the emptied history.
Status App::ResetHistory() {
  {
    MutexLock lock(mu);
    data.History.clear();
    data.Hourly.clear();
    data.settings.CapAlertShown.clear();
    data.settings.CapWarnShown.clear();
  }
  // Runs after mu is released, because resetSession takes the monitor's lock and save must not be
  // entered with mu held.
  resetSession();
  save();
  return Status::ok();
}

}  // namespace sorvik
