// Turns the idle source, read by a polling timer, into the reports of two inactivity timers:
// idle after their interval without input, renewed activity on the next input, and the screen
// saver's start and end. Polls only while started.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "core/TimerFactory.h"
#include "status/IdleSource.h"

namespace kestrum {

class InactivityMonitor {
 public:
  struct Reports {
    std::function<void()> awayIdle;
    std::function<void()> extendedAwayIdle;
    std::function<void()> activity;
    std::function<void()> screenSaverStarted;
    std::function<void()> screenSaverEnded;
  };
  static constexpr std::chrono::milliseconds kPollInterval{1000};

  InactivityMonitor(IdleSource& source, TimerFactory& timers, Reports reports);

  // An interval of zero or less never reports idle (a timer without interval does not run).
  void Start(std::chrono::milliseconds awayInterval, std::chrono::milliseconds extendedAwayInterval);
  void Stop();
  bool Running() const;
  // One reading of the idle source; the timer calls it.
  void Poll();

 private:
  IdleSource& source_;
  Reports reports_;
  std::unique_ptr<Timer> timer_;
  std::chrono::milliseconds awayInterval_{0};
  std::chrono::milliseconds extendedAwayInterval_{0};
  std::chrono::milliseconds lastIdle_{0};
  bool awayReported_ = false;
  bool extendedAwayReported_ = false;
  bool screenSaverOn_ = false;
};

}  // namespace kestrum
