/*
 * Polls the idle source once per kPollInterval and compares each reading with the one before it to
 * notice input. The reported flags make the idle reports fire once per idle stretch until activity
 * clears them. Each callback is optional.
 */
#include "status/InactivityMonitor.h"

namespace kestrum {

namespace {
void Call(const std::function<void()>& report) {
  if (report) report();
}
}  // namespace

InactivityMonitor::InactivityMonitor(IdleSource& source, TimerFactory& timers, Reports reports)
    : source_(source), reports_(std::move(reports)), timer_(timers.CreateTimer()) {
  // The monitor owns the timer, so the captured this stays valid for as long as the timer can
  // fire.
  timer_->onTimeout = [this] { Poll(); };
}

void InactivityMonitor::Start(std::chrono::milliseconds awayInterval, std::chrono::milliseconds extendedAwayInterval) {
  awayInterval_ = awayInterval;
  extendedAwayInterval_ = extendedAwayInterval;
  lastIdle_ = std::chrono::milliseconds(0);
  awayReported_ = extendedAwayReported_ = false;
  // A saver already running when we start is not a start we saw.
  screenSaverOn_ = source_.ScreenSaverRunning();
  timer_->Start(kPollInterval);
}

void InactivityMonitor::Stop() { timer_->Stop(); }

bool InactivityMonitor::Running() const { return timer_->IsActive(); }

void InactivityMonitor::Poll() {
  const bool saver = source_.ScreenSaverRunning();
  if (saver != screenSaverOn_) {
    screenSaverOn_ = saver;
    Call(saver ? reports_.screenSaverStarted : reports_.screenSaverEnded);
  }
  const auto idle = source_.IdleTime();
  if (!idle) return;
  // Forcing the saver on may restart the idle count without any input; input ends the saver.
  if ((awayReported_ || extendedAwayReported_) && *idle < lastIdle_ && !saver) {
    awayReported_ = extendedAwayReported_ = false;
    Call(reports_.activity);
  }
  lastIdle_ = *idle;
  if (awayInterval_.count() > 0 && !awayReported_ && *idle >= awayInterval_) {
    awayReported_ = true;
    Call(reports_.awayIdle);
  }
  if (extendedAwayInterval_.count() > 0 && !extendedAwayReported_ && *idle >= extendedAwayInterval_) {
    extendedAwayReported_ = true;
    Call(reports_.extendedAwayIdle);
  }
}

}  // namespace kestrum
