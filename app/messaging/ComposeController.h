// The behaviour of a compose window: one message to the contact and to the contacts added under
// "Recipients". It goes to each in turn (extra recipients first, then the contact), the window
// hidden meanwhile; one history record once all have it, then the window closes. When one
// cannot be sent the window comes back with its text and says why; a second try skips those
// who have it already.
#pragma once

#include <QSet>
#include <QStringList>

#include "messaging/MessageWindowController.h"

namespace kestrum {

class ComposeController final : public MessageWindowController {
 public:
  ComposeController(ComposeWindowView& view, MessageWindowPorts ports, MessageContact contact,
                    QObject* parent = nullptr);

  void Shown();
  void Send();
  void AddRecipients(const std::vector<Recipient>& recipients);
  // The window closed (sent or cancelled): its typing format becomes the last message font.
  void Closed();

  bool IsClosed() const { return closed_; }
  bool IsSending() const { return sending_; }

 private:
  void SendNext();
  void Failed(const SendOutcome& outcome);
  void AllSent();

  ComposeWindowView& view_;
  OutgoingMessage message_;
  QStringList pending_;
  QSet<QString> delivered_;
  bool sending_ = false;
  bool closed_ = false;
};

}  // namespace kestrum
