// What the compose and chat window controllers share: the contact, the entry's fonts, the
// window's encryptor with its security button, and handing a message to the sending side,
// asking the user before a message the encryptor refused goes in the clear.
#pragma once

#include <QObject>

#include <functional>

#include "messaging/MessageWindowPorts.h"
#include "messaging/MessageWindowViews.h"
#include "ports/MessagePorts.h"

namespace kestrum {

class MessageWindowController : public QObject {
 public:
  MessageWindowController(MessageEntryView& view, MessageWindowPorts ports, MessageContact contact,
                          QObject* parent = nullptr);

  const MessageContact& Contact() const { return contact_; }
  IKAPIEncryptor* Encryptor() const { return encryptor_.Get(); }
  // The security button: the encryption picker; its choice becomes the window's encryptor.
  void PickEncryptor();

 protected:
  // Fonts, formatting and the security button as the settings and the default encryptor say.
  void PrepareEntry();
  // Sends message through the window's encryptor; done hears the outcome, also after the user
  // was asked whether a refused message goes in the clear (a "no" is EncryptionRefused).
  void Deliver(OutgoingMessage message, std::function<void(const SendOutcome&)> done);
  void UpdateSecure();
  // The user's reason for a message that did not go.
  static QString Reason(const SendOutcome& outcome);

  MessageEntryView& entryView_;
  MessageWindowPorts ports_;
  MessageContact contact_;
  kapi::ComPtr<IKAPIEncryptor> encryptor_;
  // The last message went in the clear although an encryptor was chosen.
  bool wentInTheClear_ = false;
};

}  // namespace kestrum
