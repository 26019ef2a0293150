// Private network namespaces for real-OS tests: created with `ip netns`, entered per thread with
// setns (a namespace belongs to a thread, and threads it starts inherit it), deleted at the end.
// Needs root; `available()` tells a test to skip when namespaces can't be made.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace sorvik::test {

inline int shell(const std::string& cmd) {
  const int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class NetNs {
 public:
  explicit NetNs(const std::string& tag) {
    static std::atomic<int> seq{0};
    name_ = "sorvik-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(seq++);
    ok_ = geteuid() == 0 && shell("ip netns add " + name_) == 0;
    if (ok_) {
      // No router solicitations or MLD reports: the only traffic is the test's own.
      in("sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1");
      ip("link set lo up");
    }
  }
  ~NetNs() {
    if (ok_) shell("ip netns del " + name_);
  }
  NetNs(const NetNs&) = delete;
  NetNs& operator=(const NetNs&) = delete;

  bool available() const { return ok_; }
  const std::string& name() const { return name_; }
  int ip(const std::string& args) const { return shell("ip -n " + name_ + " " + args); }
  int in(const std::string& cmd) const { return shell("ip netns exec " + name_ + " " + cmd); }

  // Runs `fn` on a thread inside the namespace and returns its result.
  template <class Fn>
  auto within(Fn fn) const -> decltype(fn()) {
    std::packaged_task<decltype(fn())()> task(std::move(fn));
    auto result = task.get_future();
    std::thread([&] {
      const int fd = open(("/var/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0 && setns(fd, CLONE_NEWNET) == 0) task();
      if (fd >= 0) close(fd);
    }).join();
    return result.get();
  }

 private:
  std::string name_;
  bool ok_ = false;
};

// A sysfs mounted from inside a namespace shows that namespace's devices.
class NamespaceSysfs {
 public:
  explicit NamespaceSysfs(const NetNs& ns) {
    dir_ = std::filesystem::temp_directory_path() / ("sorvik-sysfs-" + ns.name());
    std::filesystem::create_directories(dir_);
    mounted_ = ns.within([&] { return mount("sysfs", dir_.c_str(), "sysfs", 0, nullptr) == 0; });
  }
  ~NamespaceSysfs() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove(dir_, ec);
  }
  bool mounted() const { return mounted_; }
  std::string classNet() const { return (dir_ / "class" / "net").string(); }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

}  // namespace sorvik::test
