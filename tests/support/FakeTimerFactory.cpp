/*
 * Fake timers register themselves in the factory that made them: a timer removes itself when
 * destroyed, and a dying factory detaches the timers still alive. Nothing fires by itself.
 * FireActive walks a snapshot and skips any timer destroyed during the walk.
 */
#include "support/FakeTimerFactory.h"

#include <algorithm>

namespace kestrum::test {

FakeTimer::~FakeTimer() {
  if (factory_) std::erase(factory_->timers_, this);
}

void FakeTimer::Start(std::chrono::milliseconds interval) {
  interval_ = interval;
  active_ = true;
}

bool FakeTimer::Fire() {
  if (!active_) return false;
  if (singleShot_) active_ = false;
  if (onTimeout) onTimeout();
  return true;
}

FakeTimerFactory::~FakeTimerFactory() {
  for (FakeTimer* timer : timers_) timer->factory_ = nullptr;
}

std::unique_ptr<Timer> FakeTimerFactory::CreateTimer() {
  auto timer = std::make_unique<FakeTimer>();
  timer->factory_ = this;
  timers_.push_back(timer.get());
  return timer;
}

int FakeTimerFactory::FireActive() {
  int fired = 0;
  // A copy: a timeout may make or destroy timers.
  const std::vector<FakeTimer*> timers = timers_;
  for (FakeTimer* timer : timers)
    if (std::find(timers_.begin(), timers_.end(), timer) != timers_.end() && timer->Fire()) ++fired;
  return fired;
}

}  // namespace kestrum::test
