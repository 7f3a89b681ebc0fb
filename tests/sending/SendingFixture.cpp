/*
 * Prepares each sending test with a client engine created through the shared services, given the
 * user's JID and the loopback server's port. OpenStream connects it and answers the client's
 * stream opening, so the engine counts as connected without any login. NextSent then takes the
 * server's received stanzas one at a time, in order, with the first id attribute removed so
 * expected strings can be fixed. TearDown forces a disconnect and delivers posted events before
 * dropping the engine.
 */
#include "SendingFixture.h"

#include <QCoreApplication>

#include <regex>

#include "events/ContactJID.h"
#include "kapi/Properties.h"
#include "support/program/EnglishCopy.h"
#include "support/program/SettingsInDir.h"

namespace kestrum::test {

namespace {

// Registers ServicesEnvironment once for the whole test binary during static initialization. The
// variable exists only to hold the call.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

}  // namespace

void SendingFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  settings = SettingsInDir(dir);
  ASSERT_NO_FATAL_FAILURE(UseEnglishCopy(dir.filePath(QStringLiteral("program"))));
  auto object = Services().CreateObjectByID(QStringLiteral("Kestrum.Jabber.Client"));
  ASSERT_TRUE(object);
  engine = object.As<IStanzer>();
  ASSERT_TRUE(engine);
  // put_JID belongs to IJabberObject, so the engine pointer is cast to reach it.
  kapi::Check(static_cast<IJabberObject*>(engine.Get())
                  ->put_JID(MakeJID(&Services(), QStringLiteral("user@localhost/home")).Get()));
  kapi::Check(engine->put_Port(server.Port()));
}

void SendingFixture::TearDown() {
  if (engine) engine->ForceDisconnect();
  // Delivers events that were posted during the disconnect while the engine reference is still
  // held.
  QCoreApplication::sendPostedEvents();
  engine = nullptr;
}

bool SendingFixture::EngineConnected() const {
  return kapi::ReadValue(engine.Get(), &IStanzer::get_Connected) != VARIANT_FALSE;
}

void SendingFixture::OpenStream() {
  kapi::Check(engine->Connect());
  // The client's opening goes in one piece; taken here, the stanzas that follow are the next.
  ASSERT_TRUE(server.WaitFor("xmlns:stream="));
  // Discards the client's opening so that the next NextSent starts at the first stanza.
  server.TakeUntil("xmlns:stream=");
  server.Send(LoopbackServer::Header("s1"));
  ASSERT_TRUE(Until([&] { return EngineConnected(); }));
}

std::string SendingFixture::NextSent(const std::string& end) {
  const std::string next = server.TakeUntil(end);
  static const std::regex packetId(R"( id="[^"]*")");
  // Only the first id attribute is removed. Element ids such as <id>m7</id> are text, not
  // attributes, so they stay.
  const std::string withoutId = std::regex_replace(next, packetId, "", std::regex_constants::format_first_only);
  // What came before the stanza (the stream's opening) is not part of it.
  const auto start = withoutId.find("<message");
  // Without a message tag, the whole taken text is returned unchanged.
  return start == std::string::npos ? withoutId : withoutId.substr(start);
}

}  // namespace kestrum::test
