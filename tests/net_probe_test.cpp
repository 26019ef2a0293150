// The latency probe against real sockets: a listener on loopback, a closed port, malformed
// targets, and a target whose SYNs vanish inside a private namespace.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "net_namespace.h"
#include "platform/net_counters_linux.h"

namespace sorvik {
namespace {

// A socket bound to an ephemeral loopback port; listening when asked.
struct LoopbackSocket {
  int fd = -1;
  uint16_t port = 0;
  explicit LoopbackSocket(bool listening) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
    if (listening) listen(fd, 16);
  }
  ~LoopbackSocket() { close(fd); }
};

TEST(TcpProbeTest, ConnectsToALoopbackListener) {
  LoopbackSocket listener(true);
  ASSERT_NE(listener.port, 0);
  LinuxTcpProber prober;
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    const double ms = prober.probe(host + ":" + std::to_string(listener.port));
    EXPECT_GE(ms, 0.1) << host;
    EXPECT_LT(ms, 2000) << host;
  }
}

TEST(TcpProbeTest, FailsForClosedPortsAndMalformedTargets) {
  uint16_t closedPort;
  {
    LoopbackSocket bound(false);  // bound but not listening: connections are refused
    closedPort = bound.port;
    LinuxTcpProber prober;
    EXPECT_EQ(prober.probe("127.0.0.1:" + std::to_string(closedPort)), -1);
  }
  LinuxTcpProber prober;
  for (const char* target : {"127.0.0.1", "127.0.0.1:", ":443", "127.0.0.1:99999", "127.0.0.1:0",
                             "::1:443", "127.0.0.1:http", "", "no-such-host.invalid:443"}) {
    EXPECT_EQ(prober.probe(target), -1) << target;
  }
}

TEST(TcpProbeTest, GivesUpOnASilentTargetAfterTheLimit) {
  test::NetNs ns("probe");
  if (!ns.available()) GTEST_SKIP() << "needs root and network namespaces";
  // SYNs to 10.77.0.2 leave through v0 and are dropped at v1, where no address takes them.
  ASSERT_EQ(ns.ip("link add v0 type veth peer name v1 address 02:00:00:00:77:02"), 0);
  ASSERT_EQ(ns.ip("addr add 10.77.0.1/24 dev v0"), 0);
  ASSERT_EQ(ns.ip("link set v0 up"), 0);
  ASSERT_EQ(ns.ip("link set v1 up"), 0);
  ASSERT_EQ(ns.ip("neigh add 10.77.0.2 lladdr 02:00:00:00:77:02 dev v0 nud permanent"), 0);

  LinuxTcpProber prober;
  const auto start = std::chrono::steady_clock::now();
  const double ms = ns.within([&] { return prober.probe("10.77.0.2:443"); });
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(ms, -1);
  EXPECT_GE(elapsed, std::chrono::milliseconds(1500));  // it did wait for an answer
  EXPECT_LT(elapsed, std::chrono::seconds(10));         // and did not hang
}

}  // namespace
}  // namespace sorvik
