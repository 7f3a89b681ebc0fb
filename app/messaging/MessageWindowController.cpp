/*
 * Carries the work the compose and chat controllers share: setting up the entry from the settings,
 * tracking the window's encryptor and whether the last message went unencrypted, and handing
 * messages to the sender. Delivery sends once with the encryptor. Only when the encryptor refused,
 * and an encryption port exists, is the user asked; a yes resends with no encryptor. The encryptor
 * picker and the question answer later through callbacks guarded by a QPointer, so a controller
 * destroyed meanwhile ignores them.
 */
#include "messaging/MessageWindowController.h"

#include <QPointer>

#include "core/Localization.h"
#include "core/Settings.h"

namespace kestrum {

MessageWindowController::MessageWindowController(MessageEntryView& view, MessageWindowPorts ports,
                                                 MessageContact contact, QObject* parent)
    : QObject(parent), entryView_(view), ports_(std::move(ports)), contact_(std::move(contact)) {}

void MessageWindowController::PrepareEntry() {
  const TSettings& settings = *ports_.settings;
  // Plain-text-only mode passes no typing font, so the entry types in the base font and the last
  // used message font is ignored.
  entryView_.SetEntryFont(settings.defMsgFont, settings.sendPlainTextOnly ? nullptr : &settings.lastMsgFont);
  entryView_.SetFormattingEnabled(!settings.sendPlainTextOnly);
  if (ports_.encryption) encryptor_ = ports_.encryption->DefaultEncryptor();
  UpdateSecure();
}

void MessageWindowController::UpdateSecure() { entryView_.SetSecure(encryptor_ && !wentInTheClear_); }

void MessageWindowController::PickEncryptor() {
  if (!ports_.encryption) return;
  // The picker answers later; the guard turns a reply that comes after the controller is destroyed
  // into nothing.
  QPointer<MessageWindowController> self(this);
  ports_.encryption->Pick(entryView_.DialogParent(), contact_.TargetJID(), encryptor_.Get(),
                          [self](kapi::ComPtr<IKAPIEncryptor> chosen) {
                            if (!self) return;
                            self->encryptor_ = std::move(chosen);
                            // A new choice forgets that an earlier message went in the clear, so
                            // the button shows secure again if an encryptor was chosen.
                            self->wentInTheClear_ = false;
                            self->UpdateSecure();
                          });
}

void MessageWindowController::Deliver(OutgoingMessage message, std::function<void(const SendOutcome&)> done) {
  message.encryptor = encryptor_;
  const SendOutcome outcome = ports_.sender->Send(message);
  // Only a refusal by the encryptor, with an encryption port to ask through, leads to the
  // question; every other outcome is reported at once.
  if (outcome.status != SendStatus::EncryptionRefused || !ports_.encryption) {
    if (outcome.Delivered()) {
      // With an encryptor set, a delivered outcome whose status is exactly Sent counts as having
      // gone in the clear; any other delivered status clears the flag.
      wentInTheClear_ = encryptor_ && outcome.status == SendStatus::Sent;
      UpdateSecure();
    }
    done(outcome);
    return;
  }
  QPointer<MessageWindowController> self(this);
  ports_.encryption->AskSendInsecure(entryView_.DialogParent(), [self, message, done, outcome](bool inTheClear) {
    if (!self) return;
    // A no reports the original EncryptionRefused outcome.
    if (!inTheClear) {
      done(outcome);
      return;
    }
    OutgoingMessage plain = message;
    plain.encryptor = nullptr;
    const SendOutcome sent = self->ports_.sender->Send(plain);
    if (sent.Delivered()) {
      self->wentInTheClear_ = true;
      self->UpdateSecure();
    }
    done(sent);
  });
}

QString MessageWindowController::Reason(const SendOutcome& outcome) {
  QString why = outcome.error;
  // The sender's own error text wins; otherwise the status picks a localized reason, which is then
  // placed into the not-sent message.
  if (why.isEmpty())
    why = LocalizedText(outcome.status == SendStatus::NotConnected        ? QStringLiteral("SNotConnected")
                        : outcome.status == SendStatus::EncryptionRefused ? QStringLiteral("SEncryptionRefused")
                                                                          : QStringLiteral("SSendFailed"));
  return LocalizedFormat(QStringLiteral("SMessageNotSent"), {why});
}

}  // namespace kestrum
