// Real counters over a veth pair between two private namespaces: known UDP traffic is booked to
// the selected adapter, day and hour, and nothing is counted for virtual or loopback adapters.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "core/app.h"
#include "net_namespace.h"
#include "platform/net_counters_linux.h"
#include "test_support.h"

namespace sorvik {
namespace {

using test::NetNs;

// 42 bytes per datagram on top of its payload, as the veth counts them.
constexpr uint64_t kFrameOverhead = 14 + 20 + 8;  // Ethernet, IPv4 and UDP headers

// Two namespaces joined by vA (10.213.0.1, in a) and vB (10.213.0.2, in b), with static
// neighbours so that no ARP frame adds to the counters.
struct VethPair {
  NetNs a{"cnt-a"}, b{"cnt-b"};
  // This stays false unless every setup step in the constructor succeeded, and the tests skip on
  // it.
  bool ok = false;
  // The pair is made in the test's own namespace with the process id in both names, so parallel
  // runs don't collide. Each end is then moved into its namespace and renamed. The && chain stops
  // at the first step that fails.
  VethPair() {
    if (!a.available() || !b.available()) return;
    ok = test::shell("ip link add sorvA" + std::to_string(getpid()) +
                     " address 02:00:00:00:21:01 type veth peer name sorvB" +
                     std::to_string(getpid()) + " address 02:00:00:00:21:02") == 0 &&
         move("sorvA", a, "vA") && move("sorvB", b, "vB") &&
         a.ip("addr add 10.213.0.1/24 dev vA") == 0 && b.ip("addr add 10.213.0.2/24 dev vB") == 0 &&
         a.ip("neigh add 10.213.0.2 lladdr 02:00:00:00:21:02 dev vA nud permanent") == 0 &&
         b.ip("neigh add 10.213.0.1 lladdr 02:00:00:00:21:01 dev vB nud permanent") == 0 &&
         a.ip("link set vA up") == 0 && b.ip("link set vB up") == 0;
  }
  // Moves the device named prefix plus this process id into ns under the new name, and returns
  // true on a zero exit status.
  static bool move(const std::string& prefix, const NetNs& ns, const std::string& name) {
    return test::shell("ip link set " + prefix + std::to_string(getpid()) + " netns " + ns.name() +
                       " name " + name) == 0;
  }
};

// A bound UDP socket in the namespace (so datagrams to it raise no ICMP answer).
int udpSocket(const NetNs& ns, const char* addr, uint16_t port) {
  // The socket is made on a thread inside ns and stays in that namespace after the thread ends, so
  // the returned fd works from any thread. If socket() fails, bind on -1 fails too, so both
  // failures return -1.
  return ns.within([&] {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, addr, &sa.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  });
}

// A failing ASSERT here returns only from this helper. The calling test carries on and then fails
// on the counts.
void sendDatagrams(int fd, const char* to, uint16_t port, int count, size_t payload) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  inet_pton(AF_INET, to, &sa.sin_addr);
  const std::string bytes(payload, 'x');
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa),
              static_cast<ssize_t>(payload));
  }
}

struct Traffic {
  int up = 50, down = 30;
  size_t upPayload = 1000, downPayload = 500;
  // With the defaults, up is 50 × (1000 + 42) = 52100 bytes and down is 30 × (500 + 42) = 16260
  // bytes.
  uint64_t upBytes() const { return up * (upPayload + kFrameOverhead); }
  uint64_t downBytes() const { return down * (downPayload + kFrameOverhead); }
};

// The last send goes from a's socket to its own port over a's loopback, so a correct count still
// equals upBytes and downBytes only.
void exchange(int aSock, int bSock, const Traffic& t) {
  sendDatagrams(aSock, "10.213.0.2", 9999, t.up, t.upPayload);
  sendDatagrams(bSock, "10.213.0.1", 9999, t.down, t.downPayload);
  sendDatagrams(aSock, "127.0.0.1", 9999, 20, 700);  // loopback traffic, never counted
}

TEST(RealCountersTest, BooksVethTrafficToTheSelectedAdapterDayAndHour) {
  VethPair net;
  if (!net.ok) GTEST_SKIP() << "needs root and network namespaces (ip netns, veth)";
  // Bound to every address on port 9999, so each socket receives both the veth datagrams and the
  // loopback datagrams sent to it.
  const int aSock = udpSocket(net.a, "0.0.0.0", 9999), bSock = udpSocket(net.b, "0.0.0.0", 9999);
  ASSERT_GE(aSock, 0);
  ASSERT_GE(bSock, 0);
  test::ScopedTimeZone tz("America/New_York");
  test::TempDir dir;
  const Traffic traffic;

  // Counters, table and App all run on one thread in namespace a, where vA and lo are the only
  // devices.
  net.a.within([&] {
    NetlinkCounterSource counters;
    LinuxInterfaceTable table;
    // The clock starts one second before the first tick.
    ManualClock clock(test::localTime("2024-11-03 10:14:59"));
    PosixFileSystem fs;
    AppEnv env{&clock, &fs, {}, dir.path(), nullptr, &counters, &table, nullptr};
    std::unique_ptr<App> app = App::NewApp(env);

    // Automatic rule: the veth is virtual, so it is listed with its rates but not counted.
    app->tick(test::localTime("2024-11-03 10:15:00"));
    exchange(aSock, bSock, traffic);
    app->tick(test::localTime("2024-11-03 10:15:02"));
    LiveSample s = app->GetLastSample();
    ASSERT_EQ(s.Interfaces.size(), 1u);  // lo is never listed
    EXPECT_EQ(s.Interfaces[0].Name, "vA");
    EXPECT_FALSE(s.Interfaces[0].Counted);
    EXPECT_DOUBLE_EQ(s.Interfaces[0].UpBps, traffic.upBytes() / 2.0);
    EXPECT_DOUBLE_EQ(s.Interfaces[0].DownBps, traffic.downBytes() / 2.0);
    // Nothing is counted yet, because the veth is virtual and no adapter is selected.
    EXPECT_EQ(s.SessionDown + s.SessionUp, 0u);

    // Selected by name, the same adapter counts, and its bytes go to 10:00 of the day.
    Settings settings = app->GetSettings();
    settings.Interface = "vA";
    ASSERT_TRUE(app->SaveSettings(settings).isOk());
    exchange(aSock, bSock, traffic);
    // This tick is one second after the last, so the upload rate equals this exchange's bytes:
    // 52100 per second.
    app->tick(test::localTime("2024-11-03 10:15:03"));
    s = app->GetLastSample();
    EXPECT_TRUE(s.Interfaces[0].Counted);
    EXPECT_EQ(s.SessionUp, traffic.upBytes());
    EXPECT_EQ(s.SessionDown, traffic.downBytes());
    EXPECT_DOUBLE_EQ(s.UploadBps, static_cast<double>(traffic.upBytes()));
    // The day total holds down before up. The hour list has one bucket per hour, and the tick at
    // 10:15 lands in index 10.
    app->withData([&](persisted& d) {
      EXPECT_EQ(d.History["2024-11-03"], (DayTotal{"2024-11-03", traffic.downBytes(),
                                                   traffic.upBytes()}));
      ASSERT_EQ(d.Hourly["2024-11-03"].size(), 24u);
      EXPECT_EQ(d.Hourly["2024-11-03"][10], (HourBucket{traffic.downBytes(), traffic.upBytes()}));
    });
  });
  close(aSock);
  close(bSock);
}

// Uses the real clock and the App's own sampling threads, with no manual ticks.
TEST(RealCountersTest, SamplingLoopEmitsSpeedUpdatesWithTheBookedBytes) {
  VethPair net;
  if (!net.ok) GTEST_SKIP() << "needs root and network namespaces (ip netns, veth)";
  const int aSock = udpSocket(net.a, "0.0.0.0", 9999), bSock = udpSocket(net.b, "0.0.0.0", 9999);
  ASSERT_GE(aSock, 0);
  ASSERT_GE(bSock, 0);
  test::TempDir dir;
  test::RecordingShell shell;
  SystemClock clock;
  PosixFileSystem fs;
  NetlinkCounterSource counters;
  LinuxInterfaceTable table;
  AppEnv env{&clock, &fs, {}, dir.path(), nullptr, &counters, &table, nullptr};
  std::unique_ptr<App> app = App::NewApp(env);
  Settings settings = app->GetSettings();
  settings.Interface = "vA";
  ASSERT_TRUE(app->SaveSettings(settings).isOk());
  // The App was built outside the namespace, but startup runs inside namespace a so that the
  // sampling threads it starts inherit a.
  net.a.within([&] { app->startup(&shell); });  // the loops' threads inherit the namespace

  // Polls up to 100 times at 50 ms, about five seconds, then returns the result of one final
  // check.
  auto waitFor = [&](auto done) {
    for (int i = 0; i < 100 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
  };
  // A nonzero timestamp means the loop has taken its first sample, so the exchange below is
  // measured against a baseline.
  ASSERT_TRUE(waitFor([&] { return app->GetLastSample().Timestamp != 0; }));
  const Traffic traffic;
  exchange(aSock, bSock, traffic);
  ASSERT_TRUE(waitFor([&] { return app->GetLastSample().SessionUp >= traffic.upBytes(); }));
  const LiveSample last = app->GetLastSample();
  // The wait ends at the first sample with at least the upload bytes, so an exact match shows no
  // extra bytes were booked.
  EXPECT_EQ(last.SessionUp, traffic.upBytes());
  EXPECT_EQ(last.SessionDown, traffic.downBytes());

  int updates = 0;
  for (const auto& e : shell.events()) updates += e.name == "speed-update";
  EXPECT_GE(updates, 2);
  app.reset();  // the loops end with the App
  close(aSock);
  close(bSock);
}

// Reads the host's counters over netlink and compares each with the sysfs files read just after.
TEST(RealCountersTest, CountersMatchTheKernelsOwn) {
  NetlinkCounterSource source;
  const auto readings = source.readCounters();
  ASSERT_TRUE(readings.has_value());
  ASSERT_FALSE(readings->empty());
  for (const CounterReading& r : *readings) {
    const std::string stats = "/sys/class/net/" + r.name + "/statistics/";
    const uint64_t rx = std::stoull(test::readFileOrEmpty(stats + "rx_bytes"));
    const uint64_t tx = std::stoull(test::readFileOrEmpty(stats + "tx_bytes"));
    // Netlink is read first and the counters only grow, so sysfs can't be lower. The receive check
    // below allows 1 MiB (1048576 bytes) of traffic between the two reads.
    EXPECT_LE(r.recv, rx) << r.name;  // read a moment earlier than sysfs
    EXPECT_LE(r.sent, tx) << r.name;
    EXPECT_GE(r.recv + (1 << 20), rx) << r.name;
  }
}

}  // namespace
}  // namespace sorvik
