/*
 * Builds the fixture for the message windows on top of the events fixture. SetUp wires
 * MessageWindows to ports that hand sends to the recording sender and encryption to the scripted
 * side, fix the clock at now, and collect sounds and contact picks in lists the tests read. Tests
 * drive the windows, then inspect sender.sent, the history through TakeHistory, or answer captured
 * callbacks such as pickAnswer. TearDown detaches the shared environment before destroying the
 * windows, flushes deferred deletions, and scans and chooses the language again so the next test
 * starts alike.
 */
#include "MessageWindowsFixture.h"

#include <QCoreApplication>

#include "core/Localization.h"
#include "core/Paths.h"
#include "events/ContactJID.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "support/program/EnglishCopy.h"

namespace kestrum::test {

namespace {

// Says yes to every CanEncrypt and CanDecrypt and returns S_OK from both message calls without
// touching the message, so a send with it differs from a plain one only by its encryptor being
// set.
class TestEncryptor final : public kapi::Object<IKAPIEncryptor> {
 public:
  HRESULT EncryptMessage(IJabberMessage*) override { return S_OK; }
  HRESULT DecryptMessage(IJabberMessage*) override { return S_OK; }
  HRESULT CanEncrypt(IJID*, VARIANT_BOOL* result) override {
    return kapi::Guard([&] { *result = VARIANT_TRUE; });
  }
  HRESULT get_Name(BSTR* value) override {
    // Detach passes the string out through value instead of leaving it with the temporary wrapper.
    return kapi::Guard([&] { *value = kapi::ToBStr(QStringLiteral("Test")).Detach(); });
  }
  HRESULT CanDecrypt(IJID*, VARIANT_BOOL* result) override {
    return kapi::Guard([&] { *result = VARIANT_TRUE; });
  }
  HRESULT get_ID(BSTR* value) override {
    return kapi::Guard([&] { *value = kapi::ToBStr(QStringLiteral("Test.Encryptor")).Detach(); });
  }
};

}  // namespace

kapi::ComPtr<IKAPIEncryptor> MakeTestEncryptor() { return kapi::Make<TestEncryptor>(); }

// The message is recorded before any outcome is chosen, so failed sends appear in sent too.
// Scripted outcomes are used first in, first out, one per send. For example, {Sent, NotConnected}
// gives Sent, then NotConnected, and every later send falls back to the default.
SendOutcome RecordingSender::Send(const OutgoingMessage& message) {
  sent.push_back(message);
  if (!outcomes.empty()) {
    const SendOutcome outcome = outcomes.front();
    outcomes.pop_front();
    return outcome;
  }
  return {message.encryptor ? SendStatus::SentEncrypted : SendStatus::Sent, {}};
}

// Keeps the order of sending and keeps repeats, so a recipient sent to twice appears twice.
QStringList RecordingSender::Recipients() const {
  QStringList to;
  for (const auto& m : sent) to << m.to;
  return to;
}

void MessageWindowsFixture::SetUp() {
  EventsFixture::SetUp();
  ASSERT_NO_FATAL_FAILURE(UseEnglishCopy(dir.filePath(QStringLiteral("program"))));
  MessageWindows::Services services;
  services.ports = Ports();
  // Opens each queued chat event from jid in turn until FirstFrom finds none; the loop ends only
  // because Open takes the event off the queue.
  services.openWaitingChats = [this](const QString& jid) {
    while (auto event = queue->FirstFrom(jid, QStringLiteral("Kestrum.ChatMsg"))) queue->Open(event.Get());
  };
  // No dialog appears. The request is noted and the callback kept, and a test picks contacts by
  // calling pickAnswer itself.
  services.pickContacts = [this](QWidget*, std::function<void(std::vector<Recipient>)> chosen) {
    picked << QStringLiteral("asked");
    pickAnswer = std::move(chosen);
  };
  messageWindows = std::make_unique<MessageWindows>(std::move(services));
  // Code that reaches the windows through the shared environment then reaches this instance;
  // TearDown clears the pointer before the windows are destroyed.
  SharedEnvironment().messageWindows = messageWindows.get();
}

void MessageWindowsFixture::TearDown() {
  SharedEnvironment().messageWindows = nullptr;
  messageWindows.reset();
  // Windows closed during the test may still wait for deferred deletion; they are destroyed here,
  // before the events fixture's own teardown.
  Settle();
  EventsFixture::TearDown();
  TLocalization& l10n = TLocalization::Instance();
  l10n.Clear();
  l10n.ScanLanguages(Paths::ProgramDir());
  l10n.ChooseLanguage(QStringLiteral("0x09"), 9);
}

MessageWindowPorts MessageWindowsFixture::Ports() {
  MessageWindowPorts ports;
  ports.services = &Services();
  ports.engine = engine.Get();
  ports.settings = settings.get();
  ports.timers = &timers;
  ports.sender = &sender;
  ports.encryption = &encryption;
  ports.nickname = [] { return QStringLiteral("Me"); };
  ports.playSound = [this](const QString& id) { sounds << id; };
  ports.now = [this] { return now; };
  return ports;
}

kapi::ComPtr<IJabberMessage> MessageWindowsFixture::Message(const QString& body, std::int32_t events,
                                                            const QString& packetId, const QString& eventsId,
                                                            const QString& xhtml) {
  kapi::ComPtr<IUnknown> object;
  kapi::Check(Services().CreateInstance(kapi::ToBStr(QStringLiteral("Kestrum.Jabber.Message")).Get(), object.Out()));
  auto message = object.As<IJabberMessage>();
  kapi::Check(message->put_FromJID(MakeJID(&Services(), QStringLiteral("alice@example.org/desk")).Get()));
  kapi::Check(message->put_MessageType(mtChat));
  kapi::Write(message.Get(), &IJabberMessage::put_Body, kapi::View(body));
  kapi::Write(message.Get(), &IJabberMessage::put_XHTML, kapi::View(xhtml));
  // put_PacketID belongs to IJabberPacket, hence the cast to that interface.
  kapi::Write(static_cast<IJabberPacket*>(message.Get()), &IJabberPacket::put_PacketID, kapi::View(packetId));
  kapi::Write(message.Get(), &IJabberMessage::put_EventsID, kapi::View(eventsId));
  kapi::Check(message->put_Events(events));
  return message;
}

// Each record reads "type direction jid text". Clearing afterwards means the next call returns
// only newer records.
QStringList MessageWindowsFixture::TakeHistory() {
  QStringList records;
  for (const auto& r : history)
    records << QStringList{r.TypeID, r.Direction == hedOutgoing ? QStringLiteral("out") : QStringLiteral("in"), r.JID,
                           r.Text}
                   .join(u' ');
  history.clear();
  return records;
}

// Runs pending deleteLater deletions for all objects, which makes closed windows actually go away.
void MessageWindowsFixture::Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace kestrum::test
