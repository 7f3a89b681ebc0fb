// The tray icon's picture: the status icon, or, while events are pending, the icon of the first
// pending event's type alternating with a blank one every 500 ms. The blink timer runs only
// while something is pending.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "core/TimerFactory.h"
#include "main/MainPorts.h"

namespace kestrum {

// The tray icon itself; an empty icon ID shows the blank picture.
class TraySurface {
 public:
  virtual ~TraySurface() = default;
  virtual void SetTrayIcon(const QString& iconId, const QString& hint) = 0;
};

class TrayBlinker {
 public:
  TrayBlinker(TimerFactory& timers, PendingEvents& events, TraySurface& tray);

  // The status icon and hint shown when nothing is pending.
  void SetStatus(const QString& iconId, const QString& hint);
  // The pending events changed: starts or stops blinking.
  void EventsChanged();
  // A double click on the tray: the first pending event opens, else restore runs.
  void DoubleClicked(const std::function<void()>& restore);

 private:
  void Blink();

  PendingEvents& events_;
  TraySurface& tray_;
  std::unique_ptr<Timer> timer_;
  QString statusIcon_;
  QString statusHint_;
  bool blankPhase_ = false;
};

}  // namespace kestrum
