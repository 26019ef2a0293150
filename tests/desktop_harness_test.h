// Helpers of the desktop tests: child processes (the real program, D-Bus mocks), commands
// whose output the tests read (xdotool, gdbus, ImageMagick), and waiting with a deadline.
// The tests run under Xvfb with a private session bus (see tests/CMakeLists.txt).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace sorvik::test {

inline bool haveDesktop() {
  return std::getenv("DISPLAY") != nullptr && std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

// Runs a command line through /bin/sh and returns its standard output.
inline std::string capture(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Polls `done` every 100 ms until it holds or `limit` passes.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// A child process with extra environment variables; killed (TERM, then KILL) and reaped when
// the object goes away.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const std::string& logPath) {
    // Everything is prepared before fork: the test process has threads, so the child may only
    // make async-signal-safe calls.
    std::vector<std::string> envText(env);
    for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
    std::vector<char*> envp, args;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText(argv);
    for (std::string& a : argText) args.push_back(a.data());
    args.push_back(nullptr);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = fork();
    if (pid_ == 0) {
      if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
      }
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    if (log >= 0) close(log);
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // Exit status, or -1 when it didn't end within `limit`.
  int waitExit(std::chrono::milliseconds limit) {
    int code = -1;
    waitFor(
        [&] {
          int status = 0;
          if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid_ = -1;
          }
          return pid_ < 0;
        },
        limit);
    return code;
  }

  int terminate(std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    return waitExit(limit);
  }

  void stop() {
    if (pid_ <= 0) return;
    if (terminate(std::chrono::seconds(5)) < 0 && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
};

// X window ids whose title is exactly `title`, as xdotool lists them (one per line).
inline std::vector<std::string> xdotoolSearch(const std::string& flags, const std::string& title) {
  std::vector<std::string> ids;
  const std::string out = capture("xdotool search " + flags + "--name '^" + title + "$'");
  size_t start = 0;
  while (start < out.size()) {
    size_t nl = out.find('\n', start);
    if (nl == std::string::npos) nl = out.size();
    if (nl > start) ids.push_back(out.substr(start, nl - start));
    start = nl + 1;
  }
  return ids;
}

inline std::vector<std::string> windowsNamed(const std::string& title) {
  return xdotoolSearch("", title);
}

inline std::vector<std::string> visibleWindowsNamed(const std::string& title) {
  return xdotoolSearch("--onlyvisible ", title);
}

// Number of distinct colours in a screenshot of the whole screen.
inline int screenColours(const std::string& pngPath) {
  capture("import -window root " + pngPath);
  return std::atoi(capture("convert " + pngPath + " -format %k info:").c_str());
}

}  // namespace sorvik::test
