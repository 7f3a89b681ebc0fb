// The status on the main controller's fixture: what was announced is read from the engine's own
// trace of the text it sends.
#pragma once

#include "MainFixture.h"
#include "support/QtPrinters.h"

namespace kestrum::test {

class StatusFixture : public MainFixture {
 protected:
  void SetUp() override;

  // Every presence the engine sent, in order.
  QStringList SentPresences() const;
  QString LastPresence() const;
  // A stored status message.
  void AddMessage(int code, const QString& name, const QString& text, bool isDefault);
  // One poll of the inactivity monitor with this idle time (ms) and screen-saver state.
  void Poll(std::chrono::milliseconds idleFor, bool saver = false);
  // The inactivity monitor's poll timer, when it runs.
  FakeTimer* PollTimer() const;
  // The connect procedure completed (the engine need not be connected for this).
  void Complete() { controller->OnConnectProcedureComplete(); }
  // Connected to the scripted server, with the procedure completed.
  void ConnectAndComplete();
  // The server sends text; the client's events are delivered until pred holds.
  bool ServerSends(const std::string& text, const std::function<bool()>& pred);
};

}  // namespace kestrum::test
