// What the program's own events reach when they are queued, opened and sent: the services
// object, the engine, the settings, the windows opened for events and a few program actions.
// One instance for the run, shared by the event creator and every event it makes.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>

#include "Kestrum_TLB.h"
#include "ports/MessagePorts.h"
#include "ports/ProgramPorts.h"

namespace kestrum {

class NotifyController;
class TSettings;
class TimerFactory;

struct EventEnvironment {
  IKAPIServices* services = nullptr;
  IStanzer* engine = nullptr;
  TSettings* settings = nullptr;
  TimerFactory* timers = nullptr;
  // Headlines make their own notice entries.
  NotifyController* notices = nullptr;
  EventWindowsPort* windows = nullptr;
  UserStatusPort* status = nullptr;
  // The compose and chat windows; none until they are wired.
  MessageWindowsPort* messageWindows = nullptr;
  std::function<void(const QString& soundId)> playSound;
  std::function<QIcon(const QString& iconId)> icon;
  std::function<void()> bringProgramToFront;
  // The "View Headlines" command.
  std::function<void()> viewHeadlines;
};

}  // namespace kestrum
