#include "main/StandInWindows.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "core/Localization.h"
#include "events/ContactJID.h"
#include "kapi/Error.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum {

void MessageBoxQuestions::AskYesNo(const QString& text, std::function<void(bool yes)> answer) {
  auto* box = new QMessageBox(QMessageBox::Question, QCoreApplication::applicationName(), text,
                              QMessageBox::Yes | QMessageBox::No, parent_);
  // The box deletes itself on close, and open() returns at once; the answer comes from the
  // finished signal.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)](int) mutable {
    // Any way of closing other than clicking Yes answers no.
    answer(box->clickedButton() == box->button(QMessageBox::Yes));
  });
  box->open();
}

kapi::ComPtr<IJabberMessage> PlainMessageSending::NewMessage(const QString& to) const {
  kapi::ComPtr<IUnknown> object;
  kapi::Check(services_->CreateInstance(kapi::ToBStr(QStringLiteral("Kestrum.Jabber.Message")).Get(), object.Out()));
  auto message = object.As<IJabberMessage>();
  if (!message) throw kapi::Error("Could not create a message");
  kapi::Check(message->put_ToJID(MakeJID(services_, to).Get()));
  return message;
}

SendOutcome PlainMessageSending::Hand(IJabberMessage* message) const {
  // A disconnected engine is reported as NotConnected with a localised text, without an attempt to
  // send.
  if (kapi::ReadValue(engine_, &IStanzer::get_Connected) == VARIANT_FALSE)
    return {SendStatus::NotConnected, LocalizedText(QStringLiteral("SNotConnected"))};
  // A failing SendPacket becomes Failed, carrying the current error text.
  if (FAILED(engine_->SendPacket(message))) return {SendStatus::Failed, QString::fromStdU16String(kapi::ErrorText())};
  return {SendStatus::Sent, {}};
}

SendOutcome PlainMessageSending::Send(const OutgoingMessage& outgoing) {
  auto message = NewMessage(outgoing.to);
  kapi::Check(message->put_MessageType(outgoing.type));
  kapi::Write(message.Get(), &IJabberMessage::put_Body, kapi::View(outgoing.plainText));
  if (!outgoing.xhtml.isEmpty()) kapi::Write(message.Get(), &IJabberMessage::put_XHTML, kapi::View(outgoing.xhtml));
  if (outgoing.requestComposing) kapi::Check(message->put_Events(jmeComposing));
  return Hand(message.Get());
}

SendOutcome PlainMessageSending::SendComposingNotice(const QString& to, const QString& eventsId, bool composing) {
  auto message = NewMessage(to);
  kapi::Check(message->put_MessageType(mtChat));
  // The typing notice carries the own JID as sender when the engine knows it.
  if (auto own = kapi::ReadRef(static_cast<IJabberObject*>(engine_), &IJabberObject::get_JID))
    kapi::Check(message->put_FromJID(own.Get()));
  kapi::Write(message.Get(), &IJabberMessage::put_EventsID, kapi::View(eventsId));
  kapi::Check(message->put_Events(composing ? jmeComposing : 0));
  return Hand(message.Get());
}

// The chosen callback is never called; the user only sees the localised insecure warning.
void NoEncryption::Pick(QWidget* parent, const QString&, IKAPIEncryptor*,
                        std::function<void(kapi::ComPtr<IKAPIEncryptor>)>) {
  auto* box =
      new QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(),
                      LocalizedFormat(QStringLiteral("SInsecureWarning"), {QCoreApplication::applicationName()}),
                      QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  box->open();
}

}  // namespace kestrum
