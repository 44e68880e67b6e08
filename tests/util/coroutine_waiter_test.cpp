// CoroutineWaiter: one signal releases one wait, whenever it is given.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "util/coroutine_waiter.h"

namespace {

using Corvantis::Util::CoroutineWaiter;

// Counts how many waits a CoroutineWaiter lets through. Wait starts a routine that suspends on the
// waiter and raises released once it gets past, so the counter shows how many waits have ended.
// The tests vary the order of signals, waits and frames around it.
class Host : public engine::Behaviour {
 public:
  engine::RoutineHandle Wait(CoroutineWaiter& waiter) { return StartCoroutine(Run(waiter)); }

 private:
  engine::Routine Run(CoroutineWaiter& waiter) {
    co_await waiter.Wait();
    ++released;
  }

 public:
  int released = 0;
};

class CoroutineWaiterTest : public ::testing::Test {
 protected:
  test::TestWorld world;
  Host* host = world->CreateGameObject("Host")->AddComponent<Host>();
  CoroutineWaiter waiter;
};

TEST_F(CoroutineWaiterTest, ASignalReleasesTheWaitingRoutineInTheNextFrame) {
  host->Wait(waiter);
  world.driver->RunFrames(3);
  EXPECT_EQ(host->released, 0);
  waiter.Signal();
  world.driver->RunFrame();
  EXPECT_EQ(host->released, 1);
  EXPECT_TRUE(waiter.IsWaiting());  // consumed
}

TEST_F(CoroutineWaiterTest, TwoSignalsBeforeAWaitReleaseOnlyThatOne) {
  waiter.Signal();
  waiter.Signal();
  host->Wait(waiter);  // finds the signal at once
  // No frame has run yet: with the signal already set, the routine reaches its increment inside
  // StartCoroutine.
  EXPECT_EQ(host->released, 1);
  host->Wait(waiter);
  // The second early signal was not stored up, so this wait stays blocked until a new one comes.
  world.driver->RunFrames(5);
  EXPECT_EQ(host->released, 1);
  waiter.Signal();
  world.driver->RunFrame();
  EXPECT_EQ(host->released, 2);
}

TEST_F(CoroutineWaiterTest, OneSignalReleasesOneOfTwoWaiters) {
  host->Wait(waiter);
  host->Wait(waiter);
  waiter.Signal();
  world.driver->RunFrames(3);
  EXPECT_EQ(host->released, 1);
  waiter.Signal();
  world.driver->RunFrames(2);
  EXPECT_EQ(host->released, 2);
}

}  // namespace
