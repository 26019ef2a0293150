// The latency probe: a TCP connect whose 2-second limit covers name resolution too. A host
// name is resolved on a helper thread that is abandoned when the limit passes (a blocking
// resolver can't be interrupted); numeric addresses need no helper.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/net_counters_linux.h"

namespace sorvik {

namespace {

using Steady = std::chrono::steady_clock;
// The single budget shared by name resolution and every connect attempt; probe measures it from
// its own start, so a slow lookup leaves less time for connecting.
constexpr auto kLimit = std::chrono::seconds(2);

// Lets AddrList release a getaddrinfo result with freeaddrinfo whenever the owning pointer goes
// away.
struct AddrInfoDeleter {
  void operator()(addrinfo* ai) const { freeaddrinfo(ai); }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// "host:port" or "[v6]:port" with a numeric port in 1..65535.
bool splitHostPort(const std::string& target, std::string& host, std::string& port) {
  // The last colon separates the port, so "[::1]:443" splits just before 443; a target with no
  // colon or a trailing colon fails here.
  const size_t colon = target.rfind(':');
  if (colon == std::string::npos || colon + 1 >= target.size()) return false;
  host = target.substr(0, colon);
  port = target.substr(colon + 1);
  // "[::1]" becomes "::1"; an unbracketed host containing a colon is refused below.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return false;  // an IPv6 address needs its brackets
  }
  // Five digits at most keeps strtol far from overflow; the digit check rejects the signs and
  // spaces strtol would accept, and the range check rejects 0 and values such as 70000.
  if (host.empty() || port.size() > 5) return false;
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const long n = std::strtol(port.c_str(), nullptr, 10);
  return n >= 1 && n <= 65535;
}

// Any address family, stream sockets only; flags choose a numeric-only parse or a real name
// lookup, and any getaddrinfo failure gives nullptr.
AddrList lookup(const std::string& host, const std::string& port, int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0) return nullptr;
  return AddrList(res);
}

// The helper thread's answer; shared so that an abandoned helper finishes harmlessly.
struct Resolution {
  std::mutex mu;
  std::condition_variable cv;
  // Set together with result under mu; the wait predicate in resolve reads it, so an answer that
  // arrives before the wait starts is not missed.
  bool done = false;
  AddrList result;
};

// A numeric address parses at once with no thread. Otherwise the lookup runs on a detached thread
// holding its own copies of host and port and a share of state, so returning at the deadline
// leaves the thread to finish and the result to be freed with the last reference.
AddrList resolve(const std::string& host, const std::string& port, Steady::time_point deadline) {
  if (AddrList numeric = lookup(host, port, AI_NUMERICHOST | AI_NUMERICSERV)) return numeric;
  auto state = std::make_shared<Resolution>();
  std::thread([state, host, port] {
    AddrList r = lookup(host, port, AI_NUMERICSERV | AI_ADDRCONFIG);
    std::lock_guard<std::mutex> lock(state->mu);
    state->result = std::move(r);
    state->done = true;
    state->cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(state->mu);
  // nullptr when the deadline passes first; an answer that arrives later stays in state and is
  // freed with it.
  if (!state->cv.wait_until(lock, deadline, [&] { return state->done; })) return nullptr;
  return std::move(state->result);
}

// The connected socket, or -1.
int connectOne(const addrinfo& ai, Steady::time_point deadline) {
  // Non-blocking, so connect returns EINPROGRESS and the poll below can keep to the deadline.
  const int fd = socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
  if (fd < 0) return -1;
  bool ok = connect(fd, ai.ai_addr, ai.ai_addrlen) == 0;
  if (!ok && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
      // Rounding up keeps a remaining 0.4 ms from becoming a zero-timeout poll; after EINTR the
      // remaining time is recomputed.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
      if (left.count() <= 0) break;
      const int n = poll(&p, 1, static_cast<int>(left.count()));
      if (n < 0 && errno == EINTR) continue;
      int err = 0;
      socklen_t len = sizeof err;
      // A writable socket only means the attempt ended; SO_ERROR tells whether it succeeded. A
      // timeout (n == 0) or a poll error leaves ok false.
      ok = n == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
      break;
    }
  }
  if (ok) return fd;
  close(fd);
  return -1;
}

}  // namespace

// Returns the time to connect in milliseconds, counted from the start of this call with resolution
// included, or -1 for a bad target, a failed lookup or no address connecting in time.
double LinuxTcpProber::probe(const std::string& hostPort) {
  const Steady::time_point start = Steady::now();
  const Steady::time_point deadline = start + kLimit;
  std::string host, port;
  if (!splitHostPort(hostPort, host, port)) return -1;
  AddrList addrs = resolve(host, port, deadline);
  int fd = -1;
  // Addresses are tried in getaddrinfo order until one connects; each attempt gets only what
  // remains of the same deadline.
  for (const addrinfo* ai = addrs.get(); ai && fd < 0 && Steady::now() < deadline;
       ai = ai->ai_next) {
    fd = connectOne(*ai, deadline);
  }
  if (fd < 0) return -1;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start);
  close(fd);
  // The floor keeps a success from reading as 0; for example 1530 µs gives 1.53.
  return std::max(0.1, static_cast<double>(us.count()) / 1000.0);
}

}  // namespace sorvik
