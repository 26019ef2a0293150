/*
 * Test helpers that start the program under test as a child process and talk to it over loopback
 * HTTP. ProgramProcess forks, pipes the child's stdout back and, when a namespace is given, runs
 * the child through ip netns exec. waitForDashboard reads that output for the dashboard line to
 * learn the port and token that apiCall and httpOpen need, so it must come first. Requests are
 * sent with Connection: close, and httpCall reads until the peer closes. NetnsPair builds two
 * network namespaces joined by a veth pair and sends UDP traffic across it; the destructors kill
 * the process group and delete the namespaces.
 */
#include "browser_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace sorvik::test {
namespace {

using Clock = std::chrono::steady_clock;

// Clamps to zero once the deadline has passed, so poll returns at once: a deadline 250 ms away
// gives 250, a past one gives 0.
int msLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

[[noreturn]] void execChild(const std::string& dataDir, const std::string& runtimeDir,
                            const std::vector<std::string>& args, const std::string& netns) {
  // The child leads a new process group, so the destructor's kill(-pid) also reaches processes it
  // starts.
  setpgid(0, 0);
  // The child sees no display to connect to.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("BRIMTIDE_DATA_DIR", dataDir.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
  std::vector<std::string> argv;
  if (!netns.empty()) argv = {"/usr/sbin/ip", "netns", "exec", netns};
  argv.push_back(SORVIK_BINARY);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  execv(cargv[0], cargv.data());
  // Reached only if execv fails; waitExit then reports 127.
  _exit(127);
}

// Tests never reach beyond loopback: a fresh data directory gets a latency target on 127.0.0.1
// (a closed port, so probes fail at once). Still a first run: startupDefaulted is not set.
void seedLoopbackLatencyTarget(const std::string& dataDir) {
  const std::string file = dataDir + "/data.json";
  // An existing file is never touched, and O_EXCL also refuses one created in between.
  if (access(file.c_str(), F_OK) == 0) return;
  const std::string seed = R"({"settings": {"latencyHost": "127.0.0.1:9"}})";
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, seed.data(), seed.size()) < 0) {
    // the program then probes the default target; nothing else depends on it
  }
  close(fd);
}

// Returns a connected socket, or -1 if entering the namespace or connecting fails.
int connectLoopback(int port, int netnsFd) {
  int fd = -1;
  auto work = [&] {
    if (netnsFd >= 0 && setns(netnsFd, CLONE_NEWNET) != 0) return;
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      fd = -1;
    }
  };
  // A socket belongs to the namespace it was made in: make it on a thread that entered it.
  if (netnsFd >= 0) {
    // setns changes only the calling thread, so a throwaway thread keeps the test's own thread in
    // its namespace.
    std::thread(work).join();
  } else {
    work();
  }
  return fd;
}

std::string serialise(int port, const HttpRequest& req) {
  std::map<std::string, std::string> headers = req.headers;
  if (!headers.count("Host")) headers["Host"] = "127.0.0.1:" + std::to_string(port);
  // The server closes after replying, which lets httpCall read to end of file.
  headers["Connection"] = "close";
  // A POST with an empty body still gets "Content-Length: 0".
  if (!req.body.empty() || req.method == "POST") {
    headers["Content-Length"] = std::to_string(req.body.size());
  }
  std::string out = req.method + " " + req.target + " HTTP/1.1\r\n";
  // std::map writes the headers in name order, not in insertion order.
  for (const auto& [k, v] : headers) out += k + ": " + v + "\r\n";
  return out + "\r\n" + req.body;
}

HttpResponse parseResponse(const std::string& raw) {
  HttpResponse res;
  const size_t end = raw.find("\r\n\r\n");
  // A reply without a status line or without a blank line after the headers parses to a default
  // HttpResponse.
  if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return res;
  // Digits after "HTTP/1.1 ", so "HTTP/1.1 404 Not Found" gives 404.
  res.status = std::atoi(raw.c_str() + 9);
  size_t pos = raw.find("\r\n") + 2;
  while (pos < end) {
    const size_t eol = raw.find("\r\n", pos);
    const std::string line = raw.substr(pos, eol - pos);
    const size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    // Names are lowercased, so header() lookups must use lowercase names.
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    res.headers[name] = value;
    pos = eol + 2;
  }
  // The body is taken as is, with no chunked decoding.
  res.body = raw.substr(end + 4);
  return res;
}

}  // namespace

ProgramProcess::ProgramProcess(const std::string& dataDir, const std::string& runtimeDir,
                               const std::vector<std::string>& args, const std::string& netns) {
  seedLoopbackLatencyTarget(dataDir);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // dup2 clears close-on-exec on the copy, so stdout survives the exec while the pipe's own
    // descriptors close.
    dup2(fds[1], STDOUT_FILENO);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    execChild(dataDir, runtimeDir, args, netns);
  }
  close(fds[1]);
  outFd_ = fds[0];
}

ProgramProcess::~ProgramProcess() {
  if (pid_ > 0 && !status_) {
    // The group kill reaches the child's descendants; waitpid then reaps the child.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) close(outFd_);
}

std::optional<std::string> ProgramProcess::waitForLine(const std::string& prefix, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // consumed_ persists across calls, so a line is checked once, and lines that don't match are
    // skipped for good; an unfinished last line waits for more output.
    for (size_t eol; (eol = out_.find('\n', consumed_)) != std::string::npos;) {
      const std::string line = out_.substr(consumed_, eol - consumed_);
      consumed_ = eol + 1;
      if (line.rfind(prefix, 0) == 0) return line;
    }
    pollfd p{outFd_, POLLIN, 0};
    if (poll(&p, 1, msLeft(deadline)) <= 0) return std::nullopt;
    char buf[4096];
    const ssize_t n = read(outFd_, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    out_.append(buf, static_cast<size_t>(n));
  }
}

std::optional<Dashboard> ProgramProcess::waitForDashboard(int timeoutMs) {
  const auto line = waitForLine("Dashboard: ", timeoutMs);
  if (!line) return std::nullopt;
  Dashboard d;
  d.line = *line;
  const size_t colon = line->find(':', line->find("//"));
  const size_t tokenAt = line->find("?token=");
  if (colon == std::string::npos || tokenAt == std::string::npos) return std::nullopt;
  d.port = std::atoi(line->c_str() + colon + 1);
  d.token = line->substr(tokenAt + 7);
  return d;
}

std::optional<int> ProgramProcess::waitExit(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!status_) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // An exit code, or 128 plus the signal number, so death by SIGKILL gives 137; status_ caches
      // it for later calls.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (msLeft(deadline) == 0) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

bool ProgramProcess::running() { return !waitExit(0).has_value(); }

void ProgramProcess::signal(int sig) {
  // Does nothing once the exit status is known, since the pid is no longer ours.
  if (pid_ > 0 && !status_) kill(pid_, sig);
}

std::string HttpResponse::header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? "" : it->second;
}

int httpOpen(int port, const HttpRequest& req, int netnsFd) {
  const int fd = connectLoopback(port, netnsFd);
  if (fd < 0) return -1;
  const std::string bytes = serialise(port, req);
  // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a short send counts as failure.
  if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
    close(fd);
    return -1;
  }
  // The socket stays open for the caller, which reads a stream such as events from it.
  return fd;
}

HttpResponse httpCall(int port, const HttpRequest& req, int netnsFd) {
  const int fd = httpOpen(port, req, netnsFd);
  if (fd < 0) return {};
  std::string raw;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  char buf[16384];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // Stops at end of file or after 20 seconds; whatever arrived by then is parsed.
    if (poll(&p, 1, msLeft(deadline)) <= 0) break;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    raw.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return parseResponse(raw);
}

HttpResponse apiCall(const Dashboard& d, const std::string& op, const std::string& argsJson,
                     int netnsFd) {
  HttpRequest req;
  req.method = "POST";
  req.target = "/api/" + op;
  req.headers["Authorization"] = "Bearer " + d.token;
  req.headers["Content-Type"] = "application/json";
  req.body = argsJson;
  return httpCall(d.port, req, netnsFd);
}

NetnsPair::NetnsPair() {
  static std::atomic<int> counter{0};
  // Distinct per process and per pair: pid 123456 gives "3456x0" for the first pair, "3456x1" for
  // the next.
  const std::string n = std::to_string(getpid() % 10000) + "x" + std::to_string(counter++);
  a_ = "sbA" + n;
  b_ = "sbB" + n;
  const std::string subnet = "10.213." + std::to_string(getpid() % 200 + 20) + ".";
  peer_ = subnet + "2";
  const std::string va = "sva" + n, vb = "svb" + n;
  aIface_ = va;
  const std::string script =
      "ip netns add " + a_ + " && ip netns add " + b_ + " && ip link add " + va +
      " type veth peer name " + vb + " && ip link set " + va + " netns " + a_ +
      " && ip link set " + vb + " netns " + b_ + " && ip -n " + a_ + " link set lo up && ip -n " +
      b_ + " link set lo up && ip -n " + a_ + " addr add " + subnet + "1/24 dev " + va +
      " && ip -n " + b_ + " addr add " + peer_ + "/24 dev " + vb + " && ip -n " + a_ +
      " link set " + va + " up && ip -n " + b_ + " link set " + vb + " up 2>/dev/null";
  // Needs an effective uid of 0 and every step of the script to succeed.
  ok_ = geteuid() == 0 && std::system((script + " 2>/dev/null").c_str()) == 0;
  // ip netns add creates this file, which setns later enters.
  if (ok_) aFd_ = open(("/run/netns/" + a_).c_str(), O_RDONLY | O_CLOEXEC);
  ok_ = ok_ && aFd_ >= 0;
}

NetnsPair::~NetnsPair() {
  if (aFd_ >= 0) close(aFd_);
  // Deleting the namespaces also removes the veth pair inside them.
  std::system(("ip netns del " + a_ + " 2>/dev/null; ip netns del " + b_ + " 2>/dev/null").c_str());
}

void NetnsPair::traffic(int bytes) {
  // UDP datagrams to the discard port of the peer: they leave through the veth, counted or not.
  std::thread([&] {
    if (setns(aFd_, CLONE_NEWNET) != 0) return;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    inet_pton(AF_INET, peer_.c_str(), &to.sin_addr);
    const std::string payload(1000, 'x');
    // 1000-byte datagrams: 200000 bytes is 200 datagrams, with a 1 ms pause before every 50th,
    // four pauses in all.
    for (int sent = 0; sent < bytes; sent += static_cast<int>(payload.size())) {
      sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      if (sent % 50000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(fd);
  }).join();
}

}  // namespace sorvik::test
