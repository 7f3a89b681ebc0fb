// Plain stand-ins for the windows of other parts of the program, so that the program runs
// without them: yes/no message boxes and no pending events.
#pragma once

#include <QPointer>

#include <functional>

#include "main/MainPorts.h"
#include "ports/ProgramPorts.h"

class QWidget;

namespace kestrum {

class MessageBoxQuestions final : public Questions {
 public:
  explicit MessageBoxQuestions(QWidget* parent) : parent_(parent) {}
  void AskYesNo(const QString& text, std::function<void(bool yes)> answer) override;

 private:
  QPointer<QWidget> parent_;
};

class NoPendingEvents final : public PendingEvents {
 public:
  int Count() const override { return 0; }
  QString FirstIconId() const override { return {}; }
  void OpenFirst() override {}
};

// No event queue yet: nothing waits, nothing opens.
class NoEventQueue final : public EventQueueView {
 public:
  bool HasWaiting() const override { return false; }
  QString FirstWaitingTypeFrom(const QString&) const override { return {}; }
  int CountWaitingFrom(const QString&, const QString&) const override { return 0; }
  bool OpenFirstFrom(const QString&) override { return false; }
  void SendEvent(const QString&, const QString&) override {}
};

}  // namespace kestrum
