/*
 * Checks that jobs run on the owner thread in the order given, that exceptions reach the caller,
 * that a job may use its own thread, and that the destructor runs what is queued.
 */
#include "platform/owner_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace platform {
namespace {

TEST(OwnerThread, RunsEveryCallOnItsOneThreadInOrder) {
  OwnerThread owner;
  std::vector<std::thread::id> seen;
  std::vector<int> order;
  std::vector<std::future<void>> pending;
  for (int i = 0; i < 20; ++i)
    pending.push_back(owner.start([&, i] {
      seen.push_back(std::this_thread::get_id());
      order.push_back(i);
    }));
  // Queued behind the twenty jobs, so they have all run when this returns; that is also why the
  // two vectors need no lock.
  const std::thread::id id = owner.run([] { return std::this_thread::get_id(); });
  for (auto& p : pending) p.get();
  EXPECT_NE(id, std::this_thread::get_id());
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(order[i], i);
    EXPECT_EQ(seen[i], id);
  }
  EXPECT_FALSE(owner.onThread());
  EXPECT_TRUE(owner.run([&] { return owner.onThread(); }));
}

TEST(OwnerThread, AnExceptionReachesTheCallerAndTheThreadGoesOn) {
  OwnerThread owner;
  EXPECT_THROW(owner.run([]() -> int { throw std::runtime_error("refused"); }), std::runtime_error);
  EXPECT_EQ(owner.run([] { return 7; }), 7);
}

TEST(OwnerThread, WorkOnTheThreadUsesItAtOnceInsteadOfWaitingForItself) {
  OwnerThread owner;
  // A job that uses the thread again (as a long job calls the library it owns) must not queue
  // behind itself.
  std::future<int> outer = owner.start([&] { return owner.run([] { return 3; }) + 1; });
  ASSERT_EQ(outer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(outer.get(), 4);
}

TEST(OwnerThread, EndingRunsWhatIsQueuedFirst) {
  int ran = 0;
  std::future<void> last;
  {
    OwnerThread owner;
    for (int i = 0; i < 5; ++i)
      last = owner.start([&] {
        // The pause lets jobs pile up, so that some are likely still queued when owner is
        // destroyed.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++ran;
      });
  }
  // The destructor has joined the thread, so ran can be read without a lock and the last future is
  // ready without waiting.
  EXPECT_EQ(ran, 5);
  EXPECT_EQ(last.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

}  // namespace
}  // namespace platform
