// The behaviour of a chat window: the conversation log, sending what the user wrote (the entry
// is cleared only once the message was handed to the connection), incoming messages and typing
// notices both ways, status lines, messages that came back undelivered, and completing the
// events the window took when it closes.
#pragma once

#include <vector>

#include "messaging/ComposingNotices.h"
#include "messaging/MessageWindowController.h"

namespace kestrum {

class ChatController final : public MessageWindowController {
 public:
  // A chat the user started holds no event; one opened for an event holds it (TakeEvent).
  ChatController(ChatWindowView& view, MessageWindowPorts ports, MessageContact contact, QObject* parent = nullptr);
  ~ChatController() override;

  // Caption, panels, fonts and an empty status bar.
  void Shown();
  void Send();
  // The user changed the entry.
  void EntryEdited();
  // A message from the contact, or its typing notice. fromQueue: it came with a queued event,
  // which wrote its history record already.
  void ShowIncoming(IJabberMessage* message, bool fromQueue);
  // The window holds an event it showed until it closes.
  void TakeEvent(IKAPIEvent* event);
  void AddStatusLine(const QString& text);
  void ShowNotDelivered(const QString& errorText);
  // The window closed: the events it took are completed, once.
  void Closed();

  const QString& RequestID() const { return composing_.RequestID(); }
  bool IsClosed() const { return closed_; }

 private:
  void Sent(const OutgoingMessage& message);
  void WriteHistory(std::int32_t direction, const QString& text);

  ChatWindowView& view_;
  ComposingNotices composing_;
  std::vector<kapi::ComPtr<IKAPIEvent>> events_;
  bool sending_ = false;
  bool clearing_ = false;
  bool closed_ = false;
};

}  // namespace kestrum
