// How the message windows, the sending of what the user wrote and the choice of an encryptor
// reach one another. The windows part implements MessageWindowsPort; the sending part
// implements MessageSendPort and EncryptionPort; the program wires them at start-up and tests
// give fakes.
#pragma once

#include <QString>

#include <functional>

#include "Kestrum_TLB.h"
#include "kapi/Kapi.h"

class QWidget;

namespace kestrum {

// The compose and chat windows as the events, the message handling and the contact lists
// reach them. JIDs are compared ignoring the resource.
class MessageWindowsPort {
 public:
  virtual ~MessageWindowsPort() = default;
  // A waiting chat event is opened: its message goes into the open chat window for the sender,
  // else into a new one that holds the event until it closes.
  virtual void OpenChat(IKAPIEvent* event, IJabberMessage* message, IJabberRosterItem* item) = 0;
  // A chat message (or a composing notice) from a contact whose chat window is open is shown
  // there; false when none is open, so the caller queues it.
  virtual bool ShowInOpenChat(IJabberMessage* message) = 0;
  // The send action of the chat type: the chat window for jid comes forward or opens.
  virtual void StartChat(const QString& jid) = 0;
  // The send action of the message type: a new compose window to jid.
  virtual void StartMessage(const QString& jid) = 0;
  // A status line ("User is Available") in the open chat window of jid, if any.
  virtual void AddStatusLine(const QString& jid, const QString& text) = 0;
  // A message that came back with type "error": shown as not delivered, with the error's text,
  // in the chat with its sender (the window opens when none is open); never as a new message.
  virtual void ShowNotDelivered(IJabberMessage* error) = 0;
};

// One message as the user wrote it, ready to go.
struct OutgoingMessage {
  QString to;  // the full JID of the recipient
  JabberMessageType type = mtNormal;
  QString plainText;
  // The formatted text in the rich text converter's "<body>..." form; empty sends plain text.
  QString xhtml;
  // Asks the peer to report typing (a chat message that starts the exchange of notices).
  bool requestComposing = false;
  // The window's encryptor; none sends in the clear.
  kapi::ComPtr<IKAPIEncryptor> encryptor;
};

enum class SendStatus {
  Sent,               // handed to the connection in the clear
  SentEncrypted,      // passed through the encryptor, then handed to the connection
  NotConnected,       // nothing sent: there is no connection
  EncryptionRefused,  // nothing sent: the encryptor refused this message
  Failed              // nothing sent: see error
};

struct SendOutcome {
  SendStatus status = SendStatus::Failed;
  QString error;  // for the user, when nothing was sent
  bool Delivered() const { return status == SendStatus::Sent || status == SendStatus::SentEncrypted; }
};

// Hands what the user wrote to the connection: the body as plain text plus the formatted part
// in the form other clients read, each message through the encryptor when one is given.
class MessageSendPort {
 public:
  virtual ~MessageSendPort() = default;
  virtual SendOutcome Send(const OutgoingMessage& message) = 0;
  // A typing notice to the peer's request eventsId: composing, or its cancellation.
  virtual SendOutcome SendComposingNotice(const QString& to, const QString& eventsId, bool composing) = 0;
};

// The message windows' security button and what follows from it. Nothing here blocks: the
// answers come through the callbacks once the user has chosen.
class EncryptionPort {
 public:
  virtual ~EncryptionPort() = default;
  // The registered encryptor whose ID is the stored default, or none: a new window's encryptor.
  virtual kapi::ComPtr<IKAPIEncryptor> DefaultEncryptor() = 0;
  // The "Message Encryption" picker for jid, starting from current; chosen gets the new choice
  // (none for "No Encryption") and is not called when the user cancels or the picker cannot be
  // shown (then the user has been told why).
  virtual void Pick(QWidget* parent, const QString& jid, IKAPIEncryptor* current,
                    std::function<void(kapi::ComPtr<IKAPIEncryptor>)> chosen) = 0;
  // The encryptor refused a message: the user says whether it goes in the clear after all.
  virtual void AskSendInsecure(QWidget* parent, std::function<void(bool sendInTheClear)> answer) = 0;
};

}  // namespace kestrum
