// Hands what the user wrote to the engine: one message packet per message, the formatted part
// beside the plain body, and through the window's encryptor first when it has one. Nothing is
// sent without a connection or when the encryptor refuses; the caller keeps the text then.
#pragma once

#include "Kestrum_TLB.h"
#include "kapi/ComPtr.h"
#include "ports/MessagePorts.h"

namespace kestrum {

class MessageSender final : public MessageSendPort {
 public:
  MessageSender(IKAPIServices* services, kapi::ComPtr<IStanzer> engine);

  SendOutcome Send(const OutgoingMessage& message) override;
  SendOutcome SendComposingNotice(const QString& to, const QString& eventsId, bool composing) override;

 private:
  bool Connected() const;
  kapi::ComPtr<IJabberMessage> NewMessage(const QString& to, JabberMessageType type);
  SendOutcome Hand(IJabberMessage* message, SendStatus status);

  IKAPIServices* services_;
  kapi::ComPtr<IStanzer> engine_;
};

}  // namespace kestrum
