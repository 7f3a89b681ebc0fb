// The compose and chat windows on the events' fixture (a real engine never connected, the real
// queue and incoming traffic), with a sending side that records what it was given and answers
// as each test says, and an encryption side whose answers the test gives.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "EventsFixture.h"
#include "messaging/MessageWindows.h"
#include "ports/MessagePorts.h"

namespace kestrum::test {

class RecordingSender final : public MessageSendPort {
 public:
  struct Notice {
    QString to;
    QString eventsId;
    bool composing;
  };
  std::vector<OutgoingMessage> sent;  // every message handed over, delivered or not
  std::vector<Notice> notices;
  // Outcomes of the next sends in order; when empty, a message is sent in the clear (or
  // encrypted, when it came with an encryptor).
  std::deque<SendOutcome> outcomes;

  SendOutcome Send(const OutgoingMessage& message) override;
  SendOutcome SendComposingNotice(const QString& to, const QString& eventsId, bool composing) override {
    notices.push_back({to, eventsId, composing});
    return {SendStatus::Sent, {}};
  }
  QStringList Recipients() const;
};

class ScriptedEncryption final : public EncryptionPort {
 public:
  kapi::ComPtr<IKAPIEncryptor> defaultEncryptor;
  std::function<void(kapi::ComPtr<IKAPIEncryptor>)> pickAnswer;
  std::function<void(bool)> insecureAnswer;
  int picks = 0;

  kapi::ComPtr<IKAPIEncryptor> DefaultEncryptor() override { return defaultEncryptor; }
  void Pick(QWidget*, const QString&, IKAPIEncryptor*,
            std::function<void(kapi::ComPtr<IKAPIEncryptor>)> chosen) override {
    ++picks;
    pickAnswer = std::move(chosen);
  }
  void AskSendInsecure(QWidget*, std::function<void(bool)> answer) override { insecureAnswer = std::move(answer); }
};

class MessageWindowsFixture : public EventsFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  MessageWindowPorts Ports();
  // A chat message from alice@example.org/desk as the engine hands it over.
  kapi::ComPtr<IJabberMessage> Message(const QString& body, std::int32_t events = 0, const QString& packetId = {},
                                       const QString& eventsId = {}, const QString& xhtml = {});
  // The history records written since the last call, as "type direction jid text".
  QStringList TakeHistory();
  static void Settle();

  RecordingSender sender;
  ScriptedEncryption encryption;
  std::unique_ptr<MessageWindows> messageWindows;
  QStringList picked;  // what "Add Recipients..." was asked for
  std::function<void(std::vector<Recipient>)> pickAnswer;
  const QDateTime now{QDate(2026, 3, 7), QTime(14, 30, 5)};
};

// An encryptor that does nothing itself: the recording sender stands in for its work.
kapi::ComPtr<IKAPIEncryptor> MakeTestEncryptor();

}  // namespace kestrum::test
