// The received stream over a real socket: what the client answers a server that closes its
// stream or breaks it, and that the connection is then gone.
#include <QElapsedTimer>

#include <algorithm>
#include <thread>

#include "EngineEnvironment.h"
#include "FakeServer.h"

namespace enginetest {
namespace {

using namespace std::string_literals;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct EndCase {
  const char* name;
  std::string serverText;  // after a message, in the same write
  std::string answer;      // the client's last words on the wire
  std::string error;       // the event reported
  std::string reason;      // part of the warning
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class StreamEnd : public ScriptedConnection, public ::testing::WithParamInterface<EndCase> {
 protected:
  void SetUp() override {
    ScriptedConnection::SetUp();
    kapi::Check(client->put_JID(MakeJID("user@localhost/home").Get()));
    kapi::Check(client->put_Port(server.Port()));
  }
  void TearDown() override {
    kapi::Check(client->ForceDisconnect());
    ScriptedConnection::TearDown();
  }
  bool UntilEvent(const std::string& event) {
    QElapsedTimer timer;
    timer.start();
    while (std::find(recorder->events.begin(), recorder->events.end(), event) == recorder->events.end()) {
      if (timer.elapsed() > 20000) return false;
      ProcessEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  FakeServer server;
};

TEST_P(StreamEnd, AnswersOnTheWireAndReportsTheConnectionLost) {
  const auto& c = GetParam();
  kapi::Check(client->Connect());
  ASSERT_TRUE(server.WaitFor("<stream:stream "));
  server.Send(FakeServer::Header("s1"));
  ASSERT_TRUE(UntilEvent("Connect"));
  server.Send("<message><body>before</body></message>" + c.serverText);
  ASSERT_TRUE(UntilEvent(c.error));
  EXPECT_THAT(recorder->events, ElementsAre("Connect", "Message before", c.error));
  EXPECT_TRUE(server.WaitFor(c.answer));
  const auto received = server.Received();
  EXPECT_EQ(received.substr(received.size() - c.answer.size()), c.answer);
  VARIANT_BOOL connected = VARIANT_TRUE;
  kapi::Check(client->get_Connected(&connected));
  EXPECT_EQ(connected, VARIANT_FALSE);
  const auto warnings = TakeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr(c.reason));
  // Nothing of the old connection is reported after its end.
  ProcessEvents();
  EXPECT_EQ(recorder->events.back(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamEnd,
    ::testing::Values(EndCase{"ServerCloses", "</stream:stream>", "</stream:stream>", "Error 7",
                              "closed by the server"},
                      EndCase{"Nul", "<presence>\0</presence><message><body>lost</body></message>"s,
                              "<stream:error><not-well-formed xmlns='urn:ietf:params:xml:ns:xmpp-streams'/>"
                              "</stream:error></stream:stream>",
                              "Error 8", "U+0000"},
                      // The server's own stream error: the message before it still counts; we
                      // have nothing more to say after our header.
                      EndCase{"ServerStreamError",
                              "<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/>"
                              "</stream:error></stream:stream>",
                              "xmlns:stream=\"http://etherx.jabber.org/streams\">", "Error 8", "conflict"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace enginetest
