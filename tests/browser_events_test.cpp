// Events in the browser mode: the hub's bounded queues (in process), and the real program's SSE
// stream, several listeners, a listener that stops reading, and SIGTERM saving the newest totals
// (real traffic over a veth pair between two network namespaces).
#include "shell/browser_events.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "browser_harness.h"
#include "gtest/gtest.h"

namespace sorvik::test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

TEST(EventHub, FormatsServerSentEvents) {
  EXPECT_EQ(formatSseEvent("speed-update", "{\"a\":1}"), "event: speed-update\ndata: {\"a\":1}\n\n");
  EXPECT_EQ(formatSseEvent("x", "[1,\n2]"), "event: x\ndata: [1,\ndata: 2]\n\n");
}

TEST(EventHub, EveryListenerGetsEveryEventInOrder) {
  EventHub hub;
  auto a = hub.subscribe();
  auto b = hub.subscribe();
  hub.publish("one", "1");
  hub.publish("two", "2");
  for (auto& l : {a, b}) {
    std::string chunk;
    ASSERT_EQ(l->next(chunk, milliseconds(0)), EventListener::Next::kEvent);
    EXPECT_EQ(chunk, formatSseEvent("one", "1"));
    ASSERT_EQ(l->next(chunk, milliseconds(0)), EventListener::Next::kEvent);
    EXPECT_EQ(chunk, formatSseEvent("two", "2"));
    EXPECT_EQ(l->next(chunk, milliseconds(0)), EventListener::Next::kIdle);
  }
}

TEST(EventHub, ListenerThatFallsBehindIsClosedWithoutHoldingUpOthers) {
  EventHub hub;
  auto stalled = hub.subscribe();
  auto reader = hub.subscribe();
  std::string chunk;
  for (size_t i = 0; i < EventHub::kQueueCapacity * 4; ++i) {
    hub.publish("tick", std::to_string(i));
    ASSERT_EQ(reader->next(chunk, milliseconds(0)), EventListener::Next::kEvent);
  }
  EXPECT_EQ(chunk, formatSseEvent("tick", std::to_string(EventHub::kQueueCapacity * 4 - 1)));
  EXPECT_EQ(stalled->next(chunk, milliseconds(0)), EventListener::Next::kClosed);
  EXPECT_EQ(hub.listenerCount(), 1u);
}

TEST(EventHub, CloseAllWakesWaitingListenersAndRefusesNewOnes) {
  EventHub hub;
  auto l = hub.subscribe();
  std::thread closer([&] {
    std::this_thread::sleep_for(milliseconds(50));
    hub.closeAll();
  });
  std::string chunk;
  EXPECT_EQ(l->next(chunk, milliseconds(10000)), EventListener::Next::kClosed);
  closer.join();
  EXPECT_EQ(hub.subscribe(), nullptr);
}

// Reads SSE events of `name` from an open stream until `count` arrived or `timeoutMs` passed.
std::vector<json> readEvents(int fd, const std::string& name, size_t count, int timeoutMs) {
  std::vector<json> out;
  std::string buf;
  const auto deadline = std::chrono::steady_clock::now() + milliseconds(timeoutMs);
  while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char tmp[8192];
    const ssize_t n = read(fd, tmp, sizeof tmp);
    if (n <= 0) break;
    buf.append(tmp, static_cast<size_t>(n));
    const std::string marker = "event: " + name + "\ndata: ";
    for (size_t at; (at = buf.find(marker)) != std::string::npos;) {
      const size_t end = buf.find('\n', at + marker.size());
      if (end == std::string::npos) break;
      out.push_back(json::parse(buf.substr(at + marker.size(), end - at - marker.size()), nullptr,
                                false));
      buf.erase(0, end);
    }
  }
  return out;
}

HttpRequest eventsRequest(const Dashboard& d) {
  HttpRequest req;
  req.target = "/api/events";
  req.headers = {{"Authorization", "Bearer " + d.token}};
  return req;
}

class BrowserStreamTest : public ::testing::Test {
 protected:
  void start(const std::string& netns = "") {
    program_ = std::make_unique<ProgramProcess>(data_.path(), runtime_.path(),
                                                std::vector<std::string>{"--web=127.0.0.1:0"},
                                                netns);
    auto d = program_->waitForDashboard();
    ASSERT_TRUE(d) << program_->output();
    dash_ = *d;
  }
  TempDir data_, runtime_;
  std::unique_ptr<ProgramProcess> program_;
  Dashboard dash_;
};

TEST_F(BrowserStreamTest, SpeedUpdatesArriveOnceASecondWhileAnotherListenerStalls) {
  start();
  // A listener that never reads, with the smallest receive buffer the kernel allows.
  const int stalled = httpOpen(dash_.port, eventsRequest(dash_));
  ASSERT_GE(stalled, 0);
  int tiny = 1;
  setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
  // Flood the stream with events while the sampling loop runs.
  for (int i = 0; i < 200; ++i) apiCall(dash_, "SetCompact", i % 2 ? "[false]" : "[true]");

  const int fd = httpOpen(dash_.port, eventsRequest(dash_));
  ASSERT_GE(fd, 0);
  const std::vector<json> updates = readEvents(fd, "speed-update", 5, 15000);
  close(fd);
  close(stalled);
  ASSERT_EQ(updates.size(), 5u);
  for (size_t i = 1; i < updates.size(); ++i) {
    const int64_t stepMs = updates[i]["timestamp"].get<int64_t>() -
                           updates[i - 1]["timestamp"].get<int64_t>();
    EXPECT_GE(stepMs, 800) << i;  // the loop's own stamps: one sample a second, none skipped
    EXPECT_LE(stepMs, 1200) << i;
  }
}

TEST_F(BrowserStreamTest, OtherEventsReachEveryOpenStream) {
  start();
  const int a = httpOpen(dash_.port, eventsRequest(dash_));
  const int b = httpOpen(dash_.port, eventsRequest(dash_));
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  readEvents(a, "speed-update", 1, 5000);  // both streams are open once one event came through
  readEvents(b, "speed-update", 1, 5000);
  ASSERT_EQ(apiCall(dash_, "SetCompact", "[true]").status, 200);
  for (int fd : {a, b}) {
    const auto events = readEvents(fd, "compact-changed", 1, 5000);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], true);
    close(fd);
  }
}

TEST_F(BrowserStreamTest, SigtermSavesTheNewestTotals) {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer defers asynchronous signals until a thread leaves its blocking call; with
  // every thread parked the handler never runs. The normal build covers this path.
  GTEST_SKIP() << "signal delivery is deferred under ThreadSanitizer";
#endif
  NetnsPair ns;
  if (!ns.ok()) GTEST_SKIP() << "needs root and network namespaces (ip netns)";
  start(ns.a());
  // A veth counts as a virtual adapter: choose it, as a user would, to have it counted.
  json settings = json::parse(apiCall(dash_, "GetSettings", "[]", ns.aFd()).body);
  settings["interface"] = ns.aIface();
  ASSERT_EQ(apiCall(dash_, "SaveSettings", json::array({settings}).dump(), ns.aFd()).status, 200);
  const int fd = httpOpen(dash_.port, eventsRequest(dash_), ns.aFd());
  ASSERT_GE(fd, 0);
  readEvents(fd, "speed-update", 2, 5000);
  ns.traffic(200000);
  // The first sample that counted all of it; SIGTERM right after, well inside the save period.
  int64_t seen = 0;
  for (int i = 0; i < 5 && seen < 200000; ++i) {
    const auto u = readEvents(fd, "speed-update", 1, 3000);
    ASSERT_EQ(u.size(), 1u);
    seen = u[0]["totalDown"].get<int64_t>() + u[0]["totalUp"].get<int64_t>();
  }
  close(fd);
  ASSERT_GE(seen, 200000);
  const HttpResponse summary = apiCall(dash_, "GetSummary", "[]", ns.aFd());
  const std::string today = json::parse(summary.body)["today"]["date"];
  auto fileTotal = [&] {
    const json file = json::parse(readFileOrEmpty(data_.file("data.json")), nullptr, false);
    if (!file.contains("history") || !file["history"].contains(today)) return int64_t{0};
    return file["history"][today]["down"].get<int64_t>() + file["history"][today]["up"].get<int64_t>();
  };
  const int64_t before = fileTotal();
  program_->signal(SIGTERM);
  ASSERT_EQ(program_->waitExit(10000), 0);
  if (before >= seen) GTEST_SKIP() << "a periodic save came first; nothing left to prove";
  EXPECT_GE(fileTotal(), seen);
}

}  // namespace
}  // namespace sorvik::test
