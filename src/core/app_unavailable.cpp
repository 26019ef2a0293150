// Operations whose features this build does not have yet: per-application usage, the speed test
// and the update check. Each answers the way its feature answers when the service is absent.
#include <algorithm>

#include "core/app.h"

namespace sorvik {

Result<AppsReport> App::GetAppUsage(const std::string&, const std::string&) {
  return Result<AppsReport>::fail("per-application usage isn't available on this system yet");
}

Result<ConnInfo> App::GetConnectionInfo() {
  return Result<ConnInfo>::fail("connection information isn't available yet");
}

Result<SpeedTestResult> App::RunSpeedTest() {
  return Result<SpeedTestResult>::fail("the speed test isn't available yet");
}

Status App::CancelSpeedTest() { return Status::ok(); }

Status App::ClearSpeedTests() {
  {
    MutexLock lock(mu);
    data.SpeedTests.clear();
  }
  save();
  return Status::ok();
}

std::vector<SpeedTestResult> App::GetSpeedTests() {
  MutexLock lock(mu);
  std::vector<SpeedTestResult> list(data.SpeedTests.rbegin(), data.SpeedTests.rend());
  return list;
}

UpdateStatus App::GetUpdateStatus() {
  UpdateStatus s;
  s.Current = kAppVersion;
  return s;
}

Status App::OpenUpdatePage() { return Status::ok(); }

Status App::OpenFileLocation(const std::string&) { return Status::ok(); }

void App::watchUpdates() {}

}  // namespace sorvik
