// Small pieces of the program's wiring: yes/no questions as message boxes, and the relay that
// lets the event queue reach the contact lists made after it.
#pragma once

#include <QPointer>

#include "Kestrum_TLB.h"
#include "kapi/ComPtr.h"
#include "main/MainPorts.h"
#include "ports/MessagePorts.h"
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

// Stand-in for the sending side: the message as the engine builds it (body, formatted part,
// a request for typing notices), never encrypted.
class PlainMessageSending final : public MessageSendPort {
 public:
  PlainMessageSending(IKAPIServices* services, IStanzer* engine) : services_(services), engine_(engine) {}
  SendOutcome Send(const OutgoingMessage& message) override;
  SendOutcome SendComposingNotice(const QString& to, const QString& eventsId, bool composing) override;

 private:
  kapi::ComPtr<IJabberMessage> NewMessage(const QString& to) const;
  SendOutcome Hand(IJabberMessage* message) const;

  IKAPIServices* services_;
  IStanzer* engine_;
};

// Stand-in for the choice of an encryptor: none is registered, and nothing goes in the clear
// after a refusal.
class NoEncryption final : public EncryptionPort {
 public:
  kapi::ComPtr<IKAPIEncryptor> DefaultEncryptor() override { return nullptr; }
  void Pick(QWidget* parent, const QString& jid, IKAPIEncryptor* current,
            std::function<void(kapi::ComPtr<IKAPIEncryptor>)> chosen) override;
  void AskSendInsecure(QWidget*, std::function<void(bool sendInTheClear)> answer) override { answer(false); }
};

}  // namespace kestrum
