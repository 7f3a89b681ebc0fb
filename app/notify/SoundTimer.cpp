#include "notify/SoundTimer.h"

#include "looks/SoundSchemeManager.h"

namespace kestrum {

SoundTimer::SoundTimer(TSoundSchemeManager& sounds, TimerFactory& timers)
    : sounds_(sounds), timer_(timers.CreateTimer()) {
  timer_->SetSingleShot(true);
  timer_->onTimeout = [this] { Tick(); };
  sounds_.SetQueuedHandler([this] { Wake(); });
  // Sounds queued before the timer existed are not left waiting.
  if (sounds_.HasPending()) Wake();
}

SoundTimer::~SoundTimer() { sounds_.SetQueuedHandler({}); }

void SoundTimer::Wake() {
  // A running wait is not restarted: requests collect for at most one interval.
  if (!timer_->IsActive()) timer_->Start(kInterval);
}

void SoundTimer::Tick() {
  // A request that arrived while a batch plays is dropped when the batch ends, so there is
  // nothing to come back for; the next request wakes the timer again.
  if (sounds_.HasPending()) sounds_.StartPlayer();
}

}  // namespace kestrum
