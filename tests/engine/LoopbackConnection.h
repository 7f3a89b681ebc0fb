// The connection over a real socket: pointed at a scripted server on loopback, with waits that
// keep delivering the connection's events. A mixin over the fixture a test builds on, so the
// login tests keep theirs.
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "EngineEnvironment.h"
#include "support/LoopbackServer.h"

namespace enginetest {

using kestrum::test::LoopbackServer;

// The opening of the described login's stream: no declaration, no version.
inline constexpr char kLegacyClientHeader[] =
    R"(<stream:stream to="localhost" xmlns="jabber:client" xmlns:stream="http://etherx.jabber.org/streams">)";

inline std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

template <class Base = ScriptedConnection>
class OnLoopback : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    kapi::Check(this->client->put_JID(MakeJID("user@localhost/home").Get()));
    kapi::Check(this->client->put_Port(server.Port()));
  }
  void TearDown() override {
    kapi::Check(this->client->ForceDisconnect());
    Base::TearDown();
  }

  // What a wait delivers: the connection's posted events. Tests of time limits let the timers
  // run as well.
  virtual void DeliverEvents() { ProcessEvents(); }
  // Delivers the connection's events until done says so; the limit only guards against a hang.
  bool Until(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > 20000) return false;
      DeliverEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool UntilEvent(const std::string& event) {
    const auto& events = this->recorder->events;
    return Until([&] { return std::find(events.begin(), events.end(), event) != events.end(); });
  }
  // Waits for the server to receive text while the client's events keep being delivered.
  bool ServerGot(const std::string& text) {
    return Until([&] { return server.Received().find(text) != std::string::npos; });
  }
  bool Connected() {
    VARIANT_BOOL connected = VARIANT_FALSE;
    kapi::Check(this->client->get_Connected(&connected));
    return connected != VARIANT_FALSE;
  }

  // Connects; once the client's opening holds clientOpening, the server answers with
  // serverOpening and the connection reports itself connected.
  void OpenStream(const std::string& clientOpening, const std::string& serverOpening) {
    kapi::Check(this->client->Connect());
    ASSERT_TRUE(server.WaitFor(clientOpening));
    server.Send(serverOpening);
    ASSERT_TRUE(UntilEvent("Connect"));
  }
  // The described login's stream, with the server's id.
  void Open(const std::string& id = "s1") { OpenStream(kLegacyClientHeader, LoopbackServer::Header(id)); }

  LoopbackServer server;
};

}  // namespace enginetest
