// Timers a test fires by hand: nothing runs until Fire() is called.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "core/TimerFactory.h"

namespace kestrum::test {

class FakeTimerFactory;

class FakeTimer final : public Timer {
 public:
  ~FakeTimer() override;
  void Start(std::chrono::milliseconds interval) override;
  void Stop() override { active_ = false; }
  bool IsActive() const override { return active_; }
  void SetSingleShot(bool singleShot) override { singleShot_ = singleShot; }

  // Times out once, as an elapsed interval would: only an active timer fires, and a
  // single-shot one stops first. Returns whether it fired.
  bool Fire();
  std::chrono::milliseconds Interval() const { return interval_; }
  bool SingleShot() const { return singleShot_; }

 private:
  friend class FakeTimerFactory;
  FakeTimerFactory* factory_ = nullptr;
  std::chrono::milliseconds interval_{0};
  bool active_ = false;
  bool singleShot_ = false;
};

class FakeTimerFactory final : public TimerFactory {
 public:
  ~FakeTimerFactory() override;
  std::unique_ptr<Timer> CreateTimer() override;

  // The timers made and still alive, in the order they were made.
  const std::vector<FakeTimer*>& Timers() const { return timers_; }
  // Fires every active timer once; returns how many fired.
  int FireActive();

 private:
  friend class FakeTimer;
  std::vector<FakeTimer*> timers_;
};

}  // namespace kestrum::test
