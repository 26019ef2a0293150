// Single instance on Linux: flock on "<dir>/<id>.lock" decides the primary (the kernel drops
// the lock when a process dies, so a crash never leaves a stale lock), and the primary answers
// on "<dir>/<id>.sock". One request per connection: the client writes its request and shuts
// down its sending side; the primary answers and closes.
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>
#include <utility>

namespace sorvik {
namespace {

constexpr size_t kMaxMessageBytes = 64 * 1024;
constexpr int kPeerTimeoutMs = 2000;  // how long the primary waits for a slow client

using Clock = std::chrono::steady_clock;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A folder we may trust: a real directory (no symlink), ours, closed to everyone else.
bool isPrivateDir(const std::string& path, bool fixMode) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    return false;
  }
  if ((st.st_mode & 077) == 0) return true;
  return fixMode && ::chmod(path.c_str(), 0700) == 0;
}

bool socketAddress(const std::string& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads until the peer's end of stream, the size cap or the deadline.
std::optional<std::string> readAll(int fd, Clock::time_point deadline) {
  std::string out;
  char buf[4096];
  while (out.size() <= kMaxMessageBytes) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, remainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    out.append(buf, static_cast<size_t>(n));
  }
  return std::nullopt;
}

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool peerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

}  // namespace

std::string singleInstanceDir() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg && isPrivateDir(xdg, false)) {
    return xdg;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = (tmp && *tmp) ? tmp : "/tmp";
  const std::string dir = base + "/sorvik-" + std::to_string(::geteuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return isPrivateDir(dir, true) ? dir : "";
}

struct SingleInstanceLock::Impl {
  Fd lockFd;
  Fd listenFd;
  Fd wakeRead, wakeWrite;  // a byte here ends the listening thread
  std::string socketPath;
  std::thread thread;

  void serve(const std::function<std::string(const std::string&)>& handler);
  void answer(int client, const std::function<std::string(const std::string&)>& handler);
};

SingleInstanceLock::SingleInstanceLock(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::tryAcquire(const std::string& id) {
  auto impl = std::make_unique<Impl>();
  const std::string dir = singleInstanceDir();
  if (dir.empty()) {
    std::cerr << "Warning: no private runtime folder; single-instance check skipped\n";
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(std::move(impl)));
  }
  const std::string lockPath = dir + "/" + id + ".lock";
  Fd lockFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lockFd.get() < 0) {
    std::cerr << "Warning: cannot open " << lockPath << ": " << std::strerror(errno) << "\n";
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(std::move(impl)));
  }
  while (::flock(lockFd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return nullptr;
    if (errno != EINTR) break;  // a file system without flock: go on unguarded
  }
  impl->lockFd = std::move(lockFd);

  // Holding the lock makes any socket file left behind a crashed primary's: replace it.
  const std::string socketPath = dir + "/" + id + ".sock";
  sockaddr_un addr{};
  Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (sock.get() >= 0 && socketAddress(socketPath, addr)) {
    ::unlink(socketPath.c_str());
    if (::bind(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(sock.get(), 16) == 0) {
      ::chmod(socketPath.c_str(), 0600);
      impl->listenFd = std::move(sock);
      impl->socketPath = socketPath;
    }
  }
  return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(std::move(impl)));
}

void SingleInstanceLock::listen(std::function<std::string(const std::string&)> handler) {
  if (impl_->listenFd.get() < 0 || impl_->thread.joinable()) return;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  impl_->wakeRead = Fd(pipeFds[0]);
  impl_->wakeWrite = Fd(pipeFds[1]);
  impl_->thread = std::thread([impl = impl_.get(), h = std::move(handler)] { impl->serve(h); });
}

void SingleInstanceLock::Impl::serve(const std::function<std::string(const std::string&)>& h) {
  for (;;) {
    pollfd fds[2] = {{listenFd.get(), POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    Fd client(::accept4(listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (client.get() >= 0) answer(client.get(), h);
  }
}

void SingleInstanceLock::Impl::answer(int client,
                                      const std::function<std::string(const std::string&)>& h) {
  if (!peerIsSameUser(client)) return;
  const auto request = readAll(client, Clock::now() + std::chrono::milliseconds(kPeerTimeoutMs));
  if (!request) return;
  std::string reply;
  try {
    reply = h(*request);
  } catch (...) {
    reply.clear();  // a failing handler must not end the listening thread
  }
  writeAll(client, reply);
}

SingleInstanceLock::~SingleInstanceLock() {
  if (impl_->thread.joinable()) {
    const char byte = 1;
    while (::write(impl_->wakeWrite.get(), &byte, 1) < 0 && errno == EINTR) {
    }
    impl_->thread.join();
  }
  // Unlink while still holding the lock, so a new primary's fresh socket is never removed.
  if (!impl_->socketPath.empty()) ::unlink(impl_->socketPath.c_str());
  impl_->listenFd.reset();
  impl_->lockFd.reset();
}

std::optional<std::string> contactPrimary(const std::string& id, const std::string& request,
                                          std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const std::string dir = singleInstanceDir();
  sockaddr_un addr{};
  if (dir.empty() || !socketAddress(dir + "/" + id + ".sock", addr)) return std::nullopt;
  // The primary may hold the lock a moment before its socket listens: retry until the deadline.
  for (;;) {
    Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (sock.get() < 0) return std::nullopt;
    if (::connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      if (!peerIsSameUser(sock.get()) || !writeAll(sock.get(), request)) return std::nullopt;
      ::shutdown(sock.get(), SHUT_WR);
      return readAll(sock.get(), deadline);
    }
    if (remainingMs(deadline) <= 0) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace sorvik
