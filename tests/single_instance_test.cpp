// One instance per user and id: the lock and hand-over in process, and the real program started
// five times at once, then killed with SIGKILL and started again.
#include "platform/single_instance.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "browser_harness.h"
#include "gtest/gtest.h"

namespace sorvik::test {
namespace {

using std::chrono::milliseconds;

// Sets one environment variable, or unsets it for a null value, and restores the earlier state on
// destruction. Only the name pointer is kept, so the name must outlive the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// runtime_ is declared first, so it exists before env_ points XDG_RUNTIME_DIR at it. It is removed
// only after env_ has restored the variable.
class SingleInstanceTest : public ::testing::Test {
 protected:
  TempDir runtime_;
  ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.path().c_str()};
};

TEST_F(SingleInstanceTest, OnePrimaryAnswersLaterLaunches) {
  auto primary = SingleInstanceLock::tryAcquire("si-test");
  ASSERT_NE(primary, nullptr);
  // While the primary holds the id, a second acquire gets null. A lock for another id succeeds and
  // is released at once as a temporary.
  EXPECT_EQ(SingleInstanceLock::tryAcquire("si-test"), nullptr);
  EXPECT_NE(SingleInstanceLock::tryAcquire("si-other"), nullptr);  // ids don't meet

  std::atomic<int> calls{0};
  // The handler's return value is the answer that contactPrimary receives, and calls counts the
  // two requests.
  primary->listen([&](const std::string& request) {
    ++calls;
    return "answer to " + request;
  });
  EXPECT_EQ(contactPrimary("si-test", "show", milliseconds(2000)), "answer to show");
  EXPECT_EQ(contactPrimary("si-test", "again", milliseconds(2000)), "answer to again");
  EXPECT_EQ(calls.load(), 2);

  // Once the lock is released, nothing answers and the id can be taken again.
  primary.reset();
  EXPECT_EQ(contactPrimary("si-test", "show", milliseconds(100)), std::nullopt);
  EXPECT_NE(SingleInstanceLock::tryAcquire("si-test"), nullptr);
}

TEST_F(SingleInstanceTest, SocketLeftByACrashDoesNotBlock) {
  const std::string path = runtime_.file("si-crash.sock");
  // Binds a Unix socket at the path the si-crash lock uses, then closes it without listening.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);  // the file stays, nobody listens: what a SIGKILL leaves
  auto lock = SingleInstanceLock::tryAcquire("si-crash");
  ASSERT_NE(lock, nullptr);
  lock->listen([](const std::string&) { return std::string("alive"); });
  EXPECT_EQ(contactPrimary("si-crash", "show", milliseconds(2000)), "alive");
}

// The fixture's folder comes from mkdtemp and is private, so it is used as is. A folder open to
// all users (0777) is refused. Instead, a per-user folder named after the effective user id is
// made under TMPDIR with mode 0700. lstat checks that folder itself, not the target of a link.
TEST_F(SingleInstanceTest, RuntimeFolderMustBePrivateElseATempFolderIsMade) {
  EXPECT_EQ(singleInstanceDir(), runtime_.path());
  TempDir shared, tmp;
  chmod(shared.path().c_str(), 0777);
  ScopedEnv xdg("XDG_RUNTIME_DIR", shared.path().c_str());
  ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
  const std::string dir = singleInstanceDir();
  EXPECT_EQ(dir, tmp.path() + "/sorvik-" + std::to_string(geteuid()));
  struct stat st {};
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(SingleInstanceLock::tryAcquire("si-fallback"), nullptr);
}

// Each copy has its own data folder, but all share the runtime folder, so only the lock decides
// which copy stays. Every copy prints a dashboard line, and those that are not primary exit with 0
// within three seconds. All lines must match, which shows they all report the primary's address.
TEST_F(SingleInstanceTest, FiveSimultaneousLaunchesLeaveOnePrimary) {
  std::vector<std::unique_ptr<TempDir>> data;
  std::vector<std::unique_ptr<ProgramProcess>> programs;
  for (int i = 0; i < 5; ++i) {
    data.push_back(std::make_unique<TempDir>());
    programs.push_back(std::make_unique<ProgramProcess>(
        data.back()->path(), runtime_.path(), std::vector<std::string>{"--web=127.0.0.1:0"}));
  }
  std::vector<std::string> lines;
  for (auto& p : programs) {
    const auto line = p->waitForLine("Dashboard: ", 15000);
    ASSERT_TRUE(line) << p->output();
    lines.push_back(*line);
  }
  int running = 0;
  for (auto& p : programs) {
    const auto status = p->waitExit(3000);
    if (!status) {
      ++running;
    } else {
      EXPECT_EQ(*status, 0);
    }
  }
  EXPECT_EQ(running, 1);
  for (const auto& l : lines) EXPECT_EQ(l, lines.front());  // all name the one primary
}

// SIGKILL leaves the socket file behind, yet the next start must still become primary and serve
// the API.
TEST_F(SingleInstanceTest, AfterSigkillANewStartBecomesPrimary) {
  TempDir data;
  auto first = std::make_unique<ProgramProcess>(data.path(), runtime_.path(),
                                                std::vector<std::string>{"--web=127.0.0.1:0"});
  ASSERT_TRUE(first->waitForDashboard());
  first->signal(SIGKILL);
  ASSERT_TRUE(first->waitExit(5000));

  ProgramProcess next(data.path(), runtime_.path(), {"--web=127.0.0.1:0"});
  const auto d = next.waitForDashboard();
  ASSERT_TRUE(d) << next.output();
  EXPECT_FALSE(next.waitExit(1000).has_value());  // still running: it is the primary
  EXPECT_EQ(apiCall(*d, "IsCompact", "[]").status, 200);
}

}  // namespace
}  // namespace sorvik::test
