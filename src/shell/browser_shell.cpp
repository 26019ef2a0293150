#include "shell/browser_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <iostream>
#include <memory>
#include <thread>

#include "core/app.h"
#include "platform/single_instance.h"
#include "shell/browser_security.h"
#include "shell/browser_server.h"

namespace sorvik {
namespace {

// Everything the App may still reach through its shell pointer. It lives until the program
// exits, after main has destroyed the App and ended its loops, so a loop finishing its last
// step after the server stopped never touches freed memory.
struct BrowserSession {
  EventHub hub;
  std::unique_ptr<BrowserServer> server;
  std::unique_ptr<BrowserShell> shell;
};

// SIGINT and SIGTERM end the mode through a thread of their own: the handler only writes a byte
// to a pipe (all it may safely do), and the thread reading it stops the server. A handler, not
// sigwait on blocked signals, because threads started before this point (by libraries or the
// App) would otherwise still take the signal with its default action and end the process unsaved.
int gSignalPipe = -1;

extern "C" void onTerminationSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe, &byte, 1);
  errno = saved;
}

class SignalWaiter {
 public:
  explicit SignalWaiter(std::function<void()> onSignal) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    gSignalPipe = writeFd_ = fds[1];
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    thread_ = std::thread([this, fn = std::move(onSignal)] {
      pollfd p{readFd_, POLLIN, 0};
      while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
      }
      if (!ending_.load()) fn();
    });
  }
  ~SignalWaiter() {
    if (!thread_.joinable()) return;
    ending_.store(true);
    onTerminationSignal(0);  // wakes the thread
    thread_.join();
    // Signals during the final save still mean "end": they find the pipe full or ignored.
  }

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
  std::atomic<bool> ending_{false};
  std::thread thread_;
};

Result<WebAddress> chosenAddress(const CommandLine& cl) {
  const std::optional<WebAddress> addr = parseWebAddress(cl.web.value_or(""));
  if (!addr) return Result<WebAddress>::fail("--web expects HOST:PORT, got \"" + *cl.web + "\"");
  if (!isLoopbackHost(addr->host) && !cl.allowRemote) {
    return Result<WebAddress>::fail("--web=" + *cl.web +
                                    " is not a loopback address; add --allow-remote to serve it");
  }
  return Result<WebAddress>::ok(*addr);
}

}  // namespace

void BrowserShell::emit(std::string_view name, std::string payloadJson) {
  hub_.publish(name, payloadJson);
}

WindowSize BrowserShell::size() {
  MutexLock lock(mu_);
  return size_;
}

void BrowserShell::setSize(WindowSize s) {
  MutexLock lock(mu_);
  size_ = s;
}

void BrowserShell::quit() {
  if (!quitRequested_.exchange(true) && onQuit_) onQuit_();
}

Result<std::string> BrowserShell::saveFileDialog(const std::string&, const std::string&,
                                                 const FileFilter&) {
  return Result<std::string>::fail(kExportIsDownload);
}

std::string runBrowserShell(App& app, const ShellOptions& options, SingleInstanceLock* lock) {
  const Result<WebAddress> requested = chosenAddress(options.commandLine);
  if (!requested.isOk()) return *requested.error;
  const Result<std::string> token = loadOrCreateToken(app.dataDir());
  if (!token.isOk()) return *token.error;

  static BrowserSession session;
  session.server = std::make_unique<BrowserServer>(app, session.hub, token.value);
  BrowserServer& server = *session.server;
  const Result<WebAddress> bound = server.bind(requested.value);
  if (!bound.isOk()) return *bound.error;
  session.shell = std::make_unique<BrowserShell>(session.hub, [&server] { server.stop(); });

  const std::string line = "Dashboard: " + dashboardUrl(bound.value, token.value);
  if (lock != nullptr) {
    lock->listen([&app, line](const std::string&) {
      app.onSecondInstance();
      return line;
    });
  }
  {
    // The handler is in place before the address is announced: a supervisor may signal the
    // moment it reads the line, and that must still end in a save.
    SignalWaiter waiter([&server] { server.stop(); });
    std::cout << line << std::endl;  // flushed: a supervising script waits for it
    app.startup(session.shell.get());
    server.run();
  }
  app.shutdown();
  return "";
}

}  // namespace sorvik
