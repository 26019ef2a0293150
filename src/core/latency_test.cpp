// The latency window's figures over the worked windows, its size limit and its reset.
#include "core/latency.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

// One window of samples and the figures stat should report for it.
struct WindowCase {
  std::vector<double> window;
  double last, avg, min, jitter, loss;
};

TEST(LatencyTrackerTest, StatOverWindows) {
  // In the last case, avg is 94/4 = 23.5. The -1 breaks the pairs, leaving |20-10| and |30-34|, so
  // jitter is 7. Loss is 1 of 5 = 20. With {-1,-1}, Last is -1 because it is taken even for a
  // loss.
  const std::vector<WindowCase> cases = {
      {{}, 0, 0, 0, 0, 0},
      {{10, 12, 15}, 15, 37.0 / 3, 10, 2.5, 0},
      {{10, -1, 12}, 12, 11, 10, 0, 100.0 / 3},
      {{-1, -1}, -1, 0, 0, 0, 100},
      {{20, 10, -1, 30, 34}, 34, 23.5, 10, 7, 20},
  };
  for (const WindowCase& c : cases) {
    // Failures are labelled with the window that produced them.
    SCOPED_TRACE(::testing::PrintToString(c.window));
    latencyTracker t;
    for (double v : c.window) t.add("1.1.1.1:443", v);
    const LatencyStat s = t.stat();
    EXPECT_DOUBLE_EQ(s.Last, c.last);
    EXPECT_DOUBLE_EQ(s.Avg, c.avg);
    EXPECT_DOUBLE_EQ(s.Min, c.min);
    EXPECT_DOUBLE_EQ(s.Jitter, c.jitter);
    EXPECT_DOUBLE_EQ(s.Loss, c.loss);
    EXPECT_EQ(s.Samples, c.window);
  }
}

TEST(LatencyTrackerTest, KeepsTheLast40) {
  latencyTracker t;
  // Adds 1 through 41, so value 1 must be the one dropped.
  for (int i = 1; i <= 41; ++i) t.add("h:1", i);
  const LatencyStat s = t.stat();
  ASSERT_EQ(s.Samples.size(), 40u);
  EXPECT_EQ(s.Samples.front(), 2);
  EXPECT_EQ(s.Samples.back(), 41);
}

TEST(LatencyTrackerTest, ResetEmptiesTheWindowButKeepsTheHost) {
  latencyTracker t;
  t.add("old:443", 12);
  t.add("old:443", -1);
  t.reset();
  LatencyStat s = t.stat();
  EXPECT_TRUE(s.Samples.empty());
  EXPECT_EQ(s.Host, "old:443");
  // On an empty window stat returns before setting Last or Loss, so both read zero.
  EXPECT_EQ(s.Last, 0);
  EXPECT_EQ(s.Loss, 0);
  t.add("new:443", 5);
  s = t.stat();
  EXPECT_EQ(s.Host, "new:443");
  EXPECT_EQ(s.Samples, std::vector<double>{5});
}

}  // namespace
}  // namespace sorvik
