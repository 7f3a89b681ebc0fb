/*
 * Runs one compose window. Send builds the message and a queue of recipients, and SendNext
 * delivers to them one at a time, each send waiting for the outcome of the one before. The first
 * failure stops the chain and reports who already has the message. When the queue is empty, one
 * history record is written and the window closes.
 */
#include "messaging/ComposeController.h"

#include <QPointer>

#include "core/Localization.h"
#include "core/Settings.h"
#include "events/ContactJID.h"
#include "history/TimeStamp.h"
#include "kapi/QtString.h"

namespace kestrum {

ComposeController::ComposeController(ComposeWindowView& view, MessageWindowPorts ports, MessageContact contact,
                                     QObject* parent)
    : MessageWindowController(view, std::move(ports), std::move(contact), parent), view_(view) {}

void ComposeController::Shown() {
  view_.SetContact(LocalizedFormat(QStringLiteral("SMessageTo"), {contact_.name}), contact_.name, contact_.TargetJID());
  view_.SetEnterSends(ports_.settings->enterSendsMsg);
  PrepareEntry();
}

void ComposeController::AddRecipients(const std::vector<Recipient>& recipients) {
  const QStringList present = view_.RecipientJIDs();
  for (const Recipient& r : recipients) {
    // Recipients that match the contact, or that the window already lists, are skipped.
    const bool known = SameContact(r.jid, contact_.bareJid) ||
                       std::any_of(present.begin(), present.end(), [&](const QString& j) { return j == r.jid; });
    if (!known) view_.AddRecipient(r);
  }
}

void ComposeController::Send() {
  if (sending_ || closed_) return;
  const QString text = view_.EntryPlainText();
  if (text.trimmed().isEmpty()) return;
  message_ = OutgoingMessage{};
  message_.type = mtNormal;
  message_.plainText = text;
  if (!ports_.settings->sendPlainTextOnly) message_.xhtml = view_.EntryXhtml();
  pending_.clear();
  QStringList recipients = view_.RecipientJIDs();
  // The contact goes last, so extra recipients are sent to first.
  recipients << contact_.TargetJID();
  // Recipients who received the message on an earlier try and duplicate JIDs are left out. For
  // extras a and b and contact c, where a succeeded and b failed, the retry sends to b and then c.
  for (const QString& jid : recipients)
    if (!delivered_.contains(jid) && !pending_.contains(jid)) pending_ << jid;
  sending_ = true;
  view_.SetSending(true);
  SendNext();
}

void ComposeController::SendNext() {
  if (pending_.isEmpty()) {
    AllSent();
    return;
  }
  // Each recipient gets a copy of the same message with only the to field changed.
  OutgoingMessage message = message_;
  message.to = pending_.front();
  QPointer<ComposeController> self(this);
  // On success the recipient is marked delivered and dropped from the front of the queue, and the
  // next send starts.
  Deliver(message, [self, to = message.to](const SendOutcome& outcome) {
    if (!self) return;
    if (!outcome.Delivered()) {
      self->Failed(outcome);
      return;
    }
    self->delivered_.insert(to);
    self->pending_.removeFirst();
    self->SendNext();
  });
}

void ComposeController::Failed(const SendOutcome& outcome) {
  // pending_ is left as it is; the next Send rebuilds it.
  sending_ = false;
  view_.SetSending(false);
  QString why = Reason(outcome);
  if (!delivered_.isEmpty())
    why += u' ' + LocalizedFormat(QStringLiteral("SAlreadySentTo"), {QStringList(delivered_.values()).join(u", ")});
  view_.SetStatusText(why);
}

void ComposeController::AllSent() {
  sending_ = false;
  // One record under the contact covers every recipient, whatever their number.
  kapi::Check(ports_.services->WriteEventToDB(kapi::ToBStr(QStringLiteral("Kestrum.Message")).Get(), history::Now(),
                                              hedOutgoing, kapi::ToBStr(contact_.bareJid).Get(),
                                              kapi::ToBStr(contact_.name).Get(), kapi::ToBStr(message_.plainText).Get(),
                                              kapi::BStr().Get(), kapi::BStr().Get()));
  if (ports_.playSound) ports_.playSound(QStringLiteral("Kestrum.Sound.MessageOut"));
  view_.CloseWindow();
}

void ComposeController::Closed() {
  if (closed_) return;
  closed_ = true;
  // The font is stored only when rich text is sent, but the settings are saved either way.
  if (!ports_.settings->sendPlainTextOnly) ports_.settings->lastMsgFont = view_.EntryEndFont();
  ports_.settings->Save();
}

}  // namespace kestrum
