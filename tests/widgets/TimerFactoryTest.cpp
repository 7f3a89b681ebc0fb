/*
 * Tests the timer abstraction two ways. A fake factory's FireActive runs the timeouts of started
 * timers by hand and returns how many fired. The Qt factory's timers fire from a real event loop.
 * The fake keeps a list of the timers it made, in creation order, and a timer drops out of that
 * list when it is destroyed; the indexes [0] and [1] below rely on both.
 */
#include "core/TimerFactory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include "support/FakeTimerFactory.h"

using namespace kestrum;

namespace {

using namespace std::chrono_literals;

TEST(FakeTimerFactory, OnlyActiveTimersFireAndASingleShotStops) {
  kestrum::test::FakeTimerFactory factory;
  auto repeating = factory.CreateTimer();
  auto once = factory.CreateTimer();
  int repeats = 0, onces = 0;
  repeating->onTimeout = [&] { ++repeats; };
  once->onTimeout = [&] { ++onces; };
  once->SetSingleShot(true);
  ASSERT_EQ(factory.Timers().size(), 2u);

  // A timer that was created but never started does not fire, so the count is zero.
  EXPECT_EQ(factory.FireActive(), 0) << "nothing started yet";
  repeating->Start(30s);
  once->Start(5min);
  EXPECT_EQ(factory.Timers()[1]->Interval(), 5min);
  // In the first round both timers are active, so 2 fire. The single-shot timer stops itself after
  // firing, so the second round fires only the repeating one, giving 1. That leaves repeats at 2
  // and onces at 1.
  EXPECT_EQ(factory.FireActive(), 2);
  EXPECT_EQ(factory.FireActive(), 1);
  EXPECT_EQ(repeats, 2);
  EXPECT_EQ(onces, 1);
  EXPECT_FALSE(once->IsActive());

  repeating->Stop();
  // Fire on a stopped timer reports false.
  EXPECT_FALSE(factory.Timers()[0]->Fire());
  once.reset();
  EXPECT_EQ(factory.Timers().size(), 1u) << "a destroyed timer leaves the list";
}

TEST(FakeTimerFactory, ATimeoutMayDestroyAnotherTimer) {
  kestrum::test::FakeTimerFactory factory;
  auto first = factory.CreateTimer();
  auto second = factory.CreateTimer();
  // The first timeout destroys the second timer in the middle of the round. FireActive must cope
  // with the list shrinking and count only the one timer that actually fired.
  first->onTimeout = [&] { second.reset(); };
  first->Start(1s);
  second->Start(1s);
  EXPECT_EQ(factory.FireActive(), 1);
}

TEST(QtTimerFactory, ASingleShotTimerFiresOnceFromTheEventLoop) {
  kestrum::QtTimerFactory factory;
  auto timer = factory.CreateTimer();
  int fired = 0;
  timer->onTimeout = [&] { ++fired; };
  timer->SetSingleShot(true);
  timer->Start(1ms);
  EXPECT_TRUE(timer->IsActive());
  // Each processEvents call waits at most 50 ms for events, and the 10000 ms deadline bounds the
  // whole loop.
  QDeadlineTimer guard(10000);  // a hang guard, not a timing check
  while (fired == 0 && !guard.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->IsActive());
}

}  // namespace
