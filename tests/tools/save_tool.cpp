// Test tool: opens an App on a data directory, books N days of traffic, saves once and reports
// whether the data is still marked dirty. Lets fault tests run a real save inside a private mount
// namespace or under a fault-injecting preload.
// Usage: save_tool DATA_DIR DAYS
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/app.h"
#include "core/local_time.h"
#include "platform/file_system_posix.h"

int main(int argc, char** argv) {
  using namespace sorvik;
  if (argc != 3) return 2;
  SystemClock clock;
  PosixFileSystem fs;
  AppEnv env;
  env.clock = &clock;
  env.fs = &fs;
  env.dataDirOverride = argv[1];
  auto app = App::NewApp(env);
  const int days = std::atoi(argv[2]);
  app->withData([&](persisted& d) {
    LocalDate day{2020, 1, 1};
    for (int i = 0; i < days; ++i, day = addDays(day, 1)) {
      d.History[dateKey(day)] = DayTotal{dateKey(day), 1000u + static_cast<uint64_t>(i), 7};
    }
  });
  app->save();
  std::printf("dirty=%d\n", app->isDirty() ? 1 : 0);
  return 0;
}
