/*
 * Runs one chat window. Send reads the entry, passes it to Deliver, and blocks further sends until
 * the outcome arrives; only a delivered message is logged, written to history and cleared from the
 * entry. ShowIncoming handles both bodies and typing notices and learns the request ID that
 * ComposingNotices needs before it sends anything. Closed sends a final stop-typing notice if one
 * is outstanding and completes the held events.
 */
#include "messaging/ChatController.h"

#include <QPointer>
#include <QScopedValueRollback>

#include "core/Localization.h"
#include "core/Settings.h"
#include "history/TimeStamp.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "messaging/ChatLog.h"

namespace kestrum {

namespace {

QString Body(IJabberMessage* message) {
  return QString::fromStdU16String(kapi::Read(message, &IJabberMessage::get_Body));
}

}  // namespace

// The base class is built first, so ports_ below is the copy the base holds; the ports parameter
// has already been moved into it.
ChatController::ChatController(ChatWindowView& view, MessageWindowPorts ports, MessageContact contact, QObject* parent)
    : MessageWindowController(view, std::move(ports), std::move(contact), parent),
      view_(view),
      composing_(*ports_.timers, [this](const QString& id, bool composing) {
        ports_.sender->SendComposingNotice(contact_.TargetJID(), id, composing);
      }) {}

ChatController::~ChatController() = default;

void ChatController::Shown() {
  view_.SetContact(LocalizedFormat(QStringLiteral("SChatWith"), {contact_.name}), contact_.name, contact_.TargetJID());
  view_.SetEnterSends(ports_.settings->enterSendsChat);
  PrepareEntry();
  view_.SetStatusText({});
}

void ChatController::Send() {
  // sending_ stays set until Deliver reports back, so a second press cannot send the text twice;
  // nothing is sent after Closed.
  if (sending_ || closed_) return;
  const QString text = view_.EntryPlainText();
  // An entry holding only spaces or line breaks is not sent, and it stays in the entry.
  if (text.trimmed().isEmpty()) return;
  // The typing-pause timer stops and no stop-typing notice follows, because the message itself
  // ends the typing.
  composing_.MessageSent();
  OutgoingMessage message;
  message.to = contact_.TargetJID();
  message.type = mtChat;
  message.plainText = text;
  if (!ports_.settings->sendPlainTextOnly) message.xhtml = view_.EntryXhtml();
  // Typing notices are requested only while no request ID has been learned; once one is known,
  // later messages stop asking.
  message.requestComposing = composing_.RequestID().isEmpty();
  sending_ = true;
  // The outcome may arrive after this controller is deleted; the QPointer is then null and the
  // callback does nothing.
  QPointer<ChatController> self(this);
  Deliver(message, [self, message](const SendOutcome& outcome) {
    if (!self) return;
    self->sending_ = false;
    if (outcome.Delivered())
      self->Sent(message);
    else
      self->view_.SetStatusText(Reason(outcome));
  });
}

void ChatController::Sent(const OutgoingMessage& message) {
  view_.Log().AppendOutgoing(ports_.nickname ? ports_.nickname() : QString(), ports_.now(), message.plainText,
                             message.xhtml);
  WriteHistory(hedOutgoing, message.plainText);
  {
    // Clearing the entry raises an edit; clearing_ makes EntryEdited ignore that edit, and the
    // rollback resets the flag when the block ends.
    QScopedValueRollback guard(clearing_, true);
    view_.ClearEntry();
  }
  view_.SetStatusText({});
  view_.FocusEntry();
  if (ports_.playSound) ports_.playSound(QStringLiteral("Kestrum.Sound.MessageOut"));
}

void ChatController::WriteHistory(std::int32_t direction, const QString& text) {
  // The last two text arguments are passed as empty strings.
  kapi::Check(ports_.services->WriteEventToDB(kapi::ToBStr(QStringLiteral("Kestrum.ChatMsg")).Get(), history::Now(),
                                              static_cast<KAPIHistoryEventDir>(direction),
                                              kapi::ToBStr(contact_.bareJid).Get(), kapi::ToBStr(contact_.name).Get(),
                                              kapi::ToBStr(text).Get(), kapi::BStr().Get(), kapi::BStr().Get()));
}

void ChatController::EntryEdited() {
  if (clearing_) return;
  composing_.EntryEdited(view_.EntryPlainText().isEmpty());
}

void ChatController::ShowIncoming(IJabberMessage* message, bool fromQueue) {
  if (!message) return;
  const QString body = Body(message);
  const std::int32_t events = kapi::ReadValue(message, &IJabberMessage::get_Events);
  // A message with no body is treated as a typing notice, not shown in the log and not written to
  // history.
  if (body.isEmpty()) {
    // A typing notice: it answers our request, so its ID is what notices to the peer carry.
    if (composing_.RequestID().isEmpty())
      composing_.SetRequestID(QString::fromStdU16String(kapi::Read(message, &IJabberMessage::get_EventsID)));
    // The composing flag shows "is typing"; a notice without it clears the status bar.
    view_.SetStatusText((events & jmeComposing) ? LocalizedFormat(QStringLiteral("SComposing"), {contact_.name})
                                                : QString());
    return;
  }
  // A real message that asks for typing notices supplies the ID through its packet ID, but only if
  // no ID was learned before.
  if ((events & jmeComposing) && composing_.RequestID().isEmpty())
    composing_.SetRequestID(
        QString::fromStdU16String(kapi::Read(static_cast<IJabberPacket*>(message), &IJabberPacket::get_PacketID)));
  // Queued messages were recorded when they were queued, so writing them here would record them
  // twice.
  if (!fromQueue) WriteHistory(hedIncoming, body);
  if (ports_.settings->chatToFront) view_.BringToFront();
  if (!view_.IsActive()) view_.Alert();
  view_.SetStatusText({});
  // With receivePlainTextOnly set, the XHTML is never read and the log shows the plain body.
  const QString xhtml = ports_.settings->receivePlainTextOnly
                            ? QString()
                            : QString::fromStdU16String(kapi::Read(message, &IJabberMessage::get_XHTML));
  view_.Log().AppendIncoming(contact_.name, ports_.now(), body, xhtml);
  if (ports_.playSound) ports_.playSound(QStringLiteral("Kestrum.Sound.ChatMsgIn"));
}

void ChatController::TakeEvent(IKAPIEvent* event) {
  if (event) events_.emplace_back(event);
}

void ChatController::AddStatusLine(const QString& text) { view_.Log().AppendStatus(text); }

void ChatController::ShowNotDelivered(const QString& errorText) {
  view_.Log().AppendStatus(LocalizedFormat(QStringLiteral("SNotDelivered"), {errorText}), ChatLog::kOwnNameColour);
}

void ChatController::Closed() {
  if (closed_) return;
  closed_ = true;
  // The peer would otherwise show us typing until its own client gives up.
  if (composing_.ComposingSent()) composing_.EntryEdited(true);
  // events_ is moved out first, so it is empty afterwards and the references are released when
  // this local goes out of scope.
  const auto events = std::move(events_);
  for (const auto& event : events) ports_.services->EventCompleted(event.Get());
}

}  // namespace kestrum
