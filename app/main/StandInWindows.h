// Small pieces of the program's wiring: yes/no questions as message boxes, and the relay that
// lets the event queue reach the contact lists made after it.
#pragma once

#include <QPointer>

#include "Kestrum_TLB.h"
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

// Hands waiting events on to the contact lists once they exist.
class ContactListsRelay final : public ContactListsPort {
 public:
  ContactListsPort* target = nullptr;
  void ShowEventQueued(const QString& jid, const QString& typeId) override {
    if (target) target->ShowEventQueued(jid, typeId);
  }
  void ReapplyWaitingEvents(const QString& jid, bool clearing) override {
    if (target) target->ReapplyWaitingEvents(jid, clearing);
  }
  void AddNotInList(const QString& jid) override {
    if (target) target->AddNotInList(jid);
  }
};

}  // namespace kestrum
