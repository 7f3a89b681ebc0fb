/*
 * Chooses the tray picture from two inputs: the status set by SetStatus, and the PendingEvents
 * queue. EventsChanged starts the 500 ms timer when events appear and restores the status icon
 * when the queue is empty. Blink alternates between the first event's icon and a blank picture.
 */
#include "main/TrayBlinker.h"

namespace kestrum {

using namespace std::chrono_literals;

TrayBlinker::TrayBlinker(TimerFactory& timers, PendingEvents& events, TraySurface& tray)
    : events_(events), tray_(tray), timer_(timers.CreateTimer()) {
  timer_->onTimeout = [this] { Blink(); };
}

void TrayBlinker::SetStatus(const QString& iconId, const QString& hint) {
  statusIcon_ = iconId;
  statusHint_ = hint;
  // While blinking, the new status is only stored; it is shown once the queue empties.
  if (!timer_->IsActive()) tray_.SetTrayIcon(statusIcon_, statusHint_);
}

void TrayBlinker::EventsChanged() {
  if (events_.Count() > 0) {
    if (!timer_->IsActive()) {
      // A blink cycle always starts with the event icon visible.
      blankPhase_ = false;
      tray_.SetTrayIcon(events_.FirstIconId(), QString());
      timer_->Start(500ms);
    }
    return;
  }
  timer_->Stop();
  tray_.SetTrayIcon(statusIcon_, statusHint_);
}

void TrayBlinker::Blink() {
  if (events_.Count() == 0) {
    // If the queue emptied without EventsChanged being called, the next tick stops the timer and
    // restores the status icon.
    EventsChanged();
    return;
  }
  blankPhase_ = !blankPhase_;
  tray_.SetTrayIcon(blankPhase_ ? QString() : events_.FirstIconId(), QString());
}

void TrayBlinker::DoubleClicked(const std::function<void()>& restore) {
  if (events_.Count() > 0) {
    events_.OpenFirst();
    EventsChanged();
  } else if (restore) {
    restore();
  }
}

}  // namespace kestrum
