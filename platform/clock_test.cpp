#include "platform/clock.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono;

TEST(Clock, TickCountsMilliseconds) {
  auto s0 = steady_clock::now();
  uint32_t t0 = platform::tickCount();
  std::this_thread::sleep_for(milliseconds(30));
  uint32_t t1 = platform::tickCount();
  auto s1 = steady_clock::now();
  uint32_t elapsed = t1 - t0;  // unsigned: right across a wrap as well
  EXPECT_GE(elapsed, 30u);
  EXPECT_LE(elapsed, static_cast<uint32_t>(duration_cast<milliseconds>(s1 - s0).count()) + 1);
}

TEST(Clock, NowCanBePinnedAndReleased) {
  auto fixed = system_clock::time_point(seconds(1234567890));
  platform::setNowForTest(fixed);
  EXPECT_EQ(platform::now(), fixed);
  platform::setNowForTest(std::nullopt);
  auto before = system_clock::now();
  auto n = platform::now();
  EXPECT_GE(n, before);
  EXPECT_LE(n, system_clock::now());
}

}  // namespace
