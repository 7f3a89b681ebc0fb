// The program's sound timer: a sound queued with the sound scheme manager starts a 200 ms
// wait, so a burst of requests becomes one batch; then the player starts. While nothing is
// queued the timer is off, so an idle program is not woken five times a second for nothing.
#pragma once

#include <chrono>
#include <memory>

#include "core/TimerFactory.h"

namespace kestrum {

class TSoundSchemeManager;

class SoundTimer {
 public:
  static constexpr std::chrono::milliseconds kInterval{200};

  // Holds the manager's queued handler while it lives; the manager must outlive the timer.
  SoundTimer(TSoundSchemeManager& sounds, TimerFactory& timers);
  ~SoundTimer();
  SoundTimer(const SoundTimer&) = delete;
  SoundTimer& operator=(const SoundTimer&) = delete;

  bool IsRunning() const { return timer_->IsActive(); }

 private:
  void Wake();
  void Tick();

  TSoundSchemeManager& sounds_;
  std::unique_ptr<Timer> timer_;
};

}  // namespace kestrum
