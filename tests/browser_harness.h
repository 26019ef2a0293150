// Test helpers for the browser mode: the real program as a child process (own data folder,
// own runtime folder so single-instance ids never meet other tests, no display), a raw HTTP/1.1
// client on 127.0.0.1 (exact control over Host, Origin and Cookie headers), and an optional
// network namespace pair carrying real traffic for the sampling loop to count.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace sorvik::test {

struct Dashboard {
  int port = 0;
  std::string token;
  std::string line;
};

class ProgramProcess {
 public:
  // Starts SORVIK_BINARY with `args`; `netns` runs it inside that namespace ("" = none).
  ProgramProcess(const std::string& dataDir, const std::string& runtimeDir,
                 const std::vector<std::string>& args, const std::string& netns = "");
  ~ProgramProcess();  // SIGKILL and reap when still running

  // The next stdout line starting with `prefix`, within `timeoutMs`.
  std::optional<std::string> waitForLine(const std::string& prefix, int timeoutMs);
  std::optional<Dashboard> waitForDashboard(int timeoutMs = 10000);
  // Exit status, or nullopt when still running after `timeoutMs`.
  std::optional<int> waitExit(int timeoutMs);
  bool running();
  void signal(int sig);
  int pid() const { return pid_; }
  const std::string& output() const { return out_; }

 private:
  int pid_ = -1;
  int outFd_ = -1;
  std::string out_;
  size_t consumed_ = 0;
  std::optional<int> status_;
};

struct HttpResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string header(const std::string& name) const;
};

struct HttpRequest {
  std::string method = "GET";
  std::string target = "/";
  std::map<std::string, std::string> headers;  // Host defaults to 127.0.0.1:PORT
  std::string body;
};

// One request on a fresh connection ("Connection: close"); status 0 when it failed.
// `netnsFd` >= 0 makes the connection from inside that network namespace.
HttpResponse httpCall(int port, const HttpRequest& req, int netnsFd = -1);

// Connects and sends the request, leaving the socket open for streaming reads.
int httpOpen(int port, const HttpRequest& req, int netnsFd = -1);

// A POST /api/<op> with the bearer token.
HttpResponse apiCall(const Dashboard& d, const std::string& op, const std::string& argsJson,
                     int netnsFd = -1);

// Two namespaces joined by a veth pair (10.213.x.1 ↔ 10.213.x.2); removed on destruction.
class NetnsPair {
 public:
  NetnsPair();
  ~NetnsPair();
  bool ok() const { return ok_; }
  const std::string& a() const { return a_; }
  const std::string& peerAddress() const { return peer_; }
  const std::string& aIface() const { return aIface_; }  // the veth end inside a
  int aFd() const { return aFd_; }  // an open handle on namespace a, for httpCall
  // Sends about `bytes` of UDP traffic from a to b (blocking).
  void traffic(int bytes);

 private:
  bool ok_ = false;
  std::string a_, b_, peer_, aIface_;
  int aFd_ = -1;
};

}  // namespace sorvik::test
