// Time for the program's behaviour (blink, keep-alive, reconnect, announce, away, notices)
// comes from a timer factory, so a test fires the timers by hand instead of waiting.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace kestrum {

class Timer {
 public:
  virtual ~Timer() = default;
  // Starts (or restarts) with this interval; a single-shot timer fires once.
  virtual void Start(std::chrono::milliseconds interval) = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() const = 0;
  virtual void SetSingleShot(bool singleShot) = 0;
  // Called on each timeout, on the thread that owns the timer.
  std::function<void()> onTimeout;
};

class TimerFactory {
 public:
  virtual ~TimerFactory() = default;
  virtual std::unique_ptr<Timer> CreateTimer() = 0;
};

// Timers of the Qt event loop.
class QtTimerFactory final : public TimerFactory {
 public:
  std::unique_ptr<Timer> CreateTimer() override;
};

}  // namespace kestrum
