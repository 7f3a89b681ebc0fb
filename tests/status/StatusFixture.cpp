/*
 * Extends the main fixture with the inactivity options switched on and a few helpers. Announced
 * presences are read back from the engine's "SENT:" trace lines with their ids removed, status
 * messages are stored through the settings, and the inactivity monitor is driven by setting the
 * fake idle source and firing its poll timer by hand.
 */
#include "StatusFixture.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "status/InactivityMonitor.h"

namespace kestrum::test {

void StatusFixture::SetUp() {
  MainFixture::SetUp();
  // Tests that call Poll rely on these auto-away, extended-away and screen-saver settings.
  settings->autoAway = true;
  settings->autoXA = true;
  settings->XAScreenSaver = true;
  settings->autoAwayTime = 5;
  settings->autoXATime = 20;
}

QStringList StatusFixture::SentPresences() const {
  QStringList sent;
  for (const QString& line : view.trace)
    // The packet's id is the engine's counter, nothing the status chose.
    if (line.startsWith(QStringLiteral("SENT: <presence")))
      sent << line.mid(6).remove(QRegularExpression(QStringLiteral(R"re( id="[^"]*")re")));
  return sent;
}

QString StatusFixture::LastPresence() const {
  const QStringList sent = SentPresences();
  // Returns an empty string when no presence has been sent.
  return sent.isEmpty() ? QString() : sent.back();
}

void StatusFixture::AddMessage(int code, const QString& name, const QString& text, bool isDefault) {
  TStatusMsg message;
  message.statusType = static_cast<std::uint8_t>(code);
  message.name = name;
  message.text = text;
  message.isDefault = isDefault;
  settings->AddStatusMsg(message);
}

FakeTimer* StatusFixture::PollTimer() const { return ActiveTimer(InactivityMonitor::kPollInterval); }

void StatusFixture::Poll(std::chrono::milliseconds idleFor, bool saver) {
  idle.idle = idleFor;
  idle.saver = saver;
  FakeTimer* timer = PollTimer();
  // Polling requires the monitor's timer to exist; otherwise the test fails here.
  ASSERT_NE(timer, nullptr) << "the inactivity monitor is not polling";
  timer->Fire();
}

void StatusFixture::ConnectAndComplete() {
  OpenStream();
  ASSERT_TRUE(EngineConnected());
  Complete();
  // A presence must have gone out once the login completed.
  ASSERT_TRUE(ServerGot("<presence"));
}

bool StatusFixture::ServerSends(const std::string& text, const std::function<bool()>& pred) {
  server->Send(text);
  return Until(pred);
}

}  // namespace kestrum::test
