/*
 * Builds outgoing Jabber message packets through the services object and passes them to the
 * engine, returning a SendOutcome instead of throwing. NewMessage creates the packet with its
 * address and type. Send adds the body, the optional XHTML and the composing request, then runs
 * the encryptor if there is one. Hand does the final SendPacket and turns a failure into localized
 * text. SendComposingNotice reuses the same path for a chat packet without a body that carries
 * only the events ID and flag.
 */
#include "sending/MessageSender.h"

#include "core/Localization.h"
#include "events/ContactJID.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum {

namespace {

SendOutcome NotSent(SendStatus status, QString error) { return {status, std::move(error)}; }

QString EncryptorName(IKAPIEncryptor* encryptor) {
  try {
    // Failure here shows up as an exception. Since the name only decorates an error text, an
    // unreadable name becomes empty rather than aborting the report.
    return QString::fromStdU16String(kapi::Read(encryptor, &IKAPIEncryptor::get_Name));
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

MessageSender::MessageSender(IKAPIServices* services, kapi::ComPtr<IStanzer> engine)
    : services_(services), engine_(std::move(engine)) {}

bool MessageSender::Connected() const {
  // A missing engine counts as not connected, so both sending paths return before Hand
  // dereferences engine_.
  return engine_ && kapi::ReadValue(engine_.Get(), &IStanzer::get_Connected) != VARIANT_FALSE;
}

kapi::ComPtr<IJabberMessage> MessageSender::NewMessage(const QString& to, JabberMessageType type) {
  kapi::ComPtr<IUnknown> object;
  kapi::Check(services_->CreateInstance(kapi::ToBStr(QStringLiteral("Kestrum.Jabber.Message")).Get(), object.Out()));
  // CreateInstance may succeed yet yield an object without the message interface. Both that case
  // and a null object end in the throw below, which the callers turn into a Failed outcome.
  auto message = object ? object.As<IJabberMessage>() : kapi::ComPtr<IJabberMessage>();
  if (!message) throw kapi::Error("The engine makes no message packets");
  kapi::Check(message->put_ToJID(MakeJID(services_, to).Get()));
  kapi::Check(message->put_MessageType(type));
  return message;
}

SendOutcome MessageSender::Hand(IJabberMessage* message, SendStatus status) {
  const HRESULT hr = engine_->SendPacket(message);
  if (FAILED(hr)) {
    const QString reason = QString::fromStdU16String(kapi::ErrorText());
    return NotSent(SendStatus::Failed, LocalizedFormat(QStringLiteral("SMessageNotSent"), {reason}));
  }
  return {status, {}};
}

SendOutcome MessageSender::Send(const OutgoingMessage& outgoing) {
  if (!Connected()) return NotSent(SendStatus::NotConnected, LocalizedText(QStringLiteral("SNotSentNotConnected")));
  kapi::ComPtr<IJabberMessage> message;
  try {
    message = NewMessage(outgoing.to, outgoing.type);
    kapi::Write(message.Get(), &IJabberMessage::put_Body, kapi::View(outgoing.plainText));
    if (!outgoing.xhtml.isEmpty()) kapi::Write(message.Get(), &IJabberMessage::put_XHTML, kapi::View(outgoing.xhtml));
    if (outgoing.requestComposing) kapi::Check(message->put_Events(jmeComposing));
  } catch (const std::exception& error) {
    return NotSent(SendStatus::Failed,
                   LocalizedFormat(QStringLiteral("SMessageNotSent"), {QString::fromUtf8(error.what())}));
  }
  // Without an encryptor the packet goes out as it is and the outcome is Sent. With one, only a
  // successful EncryptMessage leads on to SentEncrypted.
  if (!outgoing.encryptor) return Hand(message.Get(), SendStatus::Sent);

  // The encryptor works on the finished packet; whatever it fails with, nothing goes out.
  IKAPIEncryptor* encryptor = outgoing.encryptor.Get();
  if (FAILED(encryptor->EncryptMessage(message.Get()))) {
    const QString reason = QString::fromStdU16String(kapi::ErrorText());
    QString text = LocalizedFormat(QStringLiteral("SEncryptionRefused"), {EncryptorName(encryptor)});
    // An empty reason adds nothing, so the text then holds only the refusal line naming the
    // encryptor.
    if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
    return NotSent(SendStatus::EncryptionRefused, text);
  }
  return Hand(message.Get(), SendStatus::SentEncrypted);
}

SendOutcome MessageSender::SendComposingNotice(const QString& to, const QString& eventsId, bool composing) {
  if (!Connected()) return NotSent(SendStatus::NotConnected, LocalizedText(QStringLiteral("SNotSentNotConnected")));
  try {
    auto notice = NewMessage(to, mtChat);
    if (auto own = kapi::ReadRef(static_cast<IJabberObject*>(engine_.Get()), &IJabberObject::get_JID))
      kapi::Check(notice->put_FromJID(own.Get()));
    kapi::Write(notice.Get(), &IJabberMessage::put_EventsID, kapi::View(eventsId));
    // With composing false the events value is 0, so the packet carries the events ID but no
    // composing flag.
    kapi::Check(notice->put_Events(composing ? jmeComposing : 0));
    return Hand(notice.Get(), SendStatus::Sent);
  } catch (const std::exception& error) {
    return NotSent(SendStatus::Failed,
                   LocalizedFormat(QStringLiteral("SMessageNotSent"), {QString::fromUtf8(error.what())}));
  }
}

}  // namespace kestrum
