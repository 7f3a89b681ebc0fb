// The connection over a real socket, against a scripted server on loopback.
#include <algorithm>

#include "LoopbackConnection.h"

namespace enginetest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Every test here uses the legacy login, so the stream header carries no version and no feature
// list is awaited before the connection counts as open.
class Connection : public OnLoopback<> {
 protected:
  void SetUp() override {
    OnLoopback::SetUp();
    // The described login's stream: no version, no features awaited.
    kapi::Check(client.As<IJCLoginSupport>()->put_LoginMethod(lmLegacy));
  }
};

// The received text must equal the header exactly, so the client sends nothing besides it before
// the server answers.
TEST_F(Connection, OpensTheStreamWithoutDeclarationOrVersionAndTakesTheServersId) {
  Open("abc-123");
  EXPECT_EQ(server.Received(), kLegacyClientHeader);
  EXPECT_EQ(kapi::ReadUtf8(client.Get(), &IStanzer::get_StreamID), "abc-123");
  EXPECT_TRUE(Connected());
  // The local address is the client end of the loopback socket.
  EXPECT_EQ(kapi::ReadUtf8(client.Get(), &IStanzer::get_LocalIP), "127.0.0.1");
  ComPtr<IJabberObject> serverObject;
  kapi::Check(client->get_Server(serverObject.Out()));
  ComPtr<IJID> serverJID;
  kapi::Check(serverObject->get_JID(serverJID.Out()));
  EXPECT_EQ(kapi::ReadUtf8(serverJID.Get(), &IJID::ToString), "localhost");
}

// The non-ASCII body must arrive intact in the message event. recorder->sent must hold exactly the
// one text the client sent.
TEST_F(Connection, ReceivedStanzasAreRoutedAndSentTextGoesOut) {
  Open();
  server.Send("<message from='a@b'><body>über</body></message>");
  ASSERT_TRUE(UntilEvent("Message über"));
  auto data = BStr::FromUtf8("<presence/>");
  kapi::Check(client->SendData(data.Get()));
  EXPECT_TRUE(server.WaitFor("<presence/>"));
  EXPECT_THAT(recorder->sent, ElementsAre("<presence/>"));
}

// The legacy login runs in two steps: a get with only the username, then a set with a digest built
// from the stream ID "s1" and the password. The packet IDs 0 and 1 follow in order.
TEST_F(Connection, DigestLoginOnTheWireUsesStreamIdAndPassword) {
  auto password = BStr::FromUtf8("secret");
  kapi::Check(client->put_Password(password.Get()));
  Open("s1");
  kapi::Check(client->DoConnectProcedure());
  ASSERT_TRUE(
      server.WaitFor(R"(<iq id="0" type="get"><query xmlns="jabber:iq:auth"><username>user</username></query></iq>)"));
  // The server's answer lists digest among the accepted fields, which leads the client to send a
  // digest in the set.
  server.Send("<iq type='result' id='0'><query xmlns='jabber:iq:auth'><username/><digest/><resource/></query></iq>");
  // SHA-1 of "s1secret", lower-case hexadecimal.
  ASSERT_TRUE(ServerGot(R"(<iq id="1" type="set"><query xmlns="jabber:iq:auth"><username>user</username>)"
                        R"(<digest>3d1121b21f6287dc58010ebe9a95fa84ee2483d4</digest>)"
                        R"(<resource>home</resource></query></iq>)"));
  // What the trace shows has the digest hidden.
  EXPECT_THAT(recorder->sent, Contains(HasSubstr("<digest>********</digest>")));
  // The real digest must never reach the text the notifier is shown.
  EXPECT_THAT(recorder->sent, Not(Contains(HasSubstr("3d1121b2"))));
  server.Send("<iq type='result' id='1'/>");
  ASSERT_TRUE(UntilEvent("ProcedureComplete"));
  // The login step reports status 0 before the procedure completes.
  EXPECT_THAT(recorder->events, Contains("StepStatus Kestrum.Jabber.Auth 0"));
}

// One way a connection can end badly, run through the same test body below.
struct FailureCase {
  const char* name;
  bool openFirst;
  // openFirst chooses whether the server's header has been received before any of this happens.
  std::string serverText;  // sent before the connection is dropped; empty: nothing
  bool drop;
  std::string expected;
  // When set, the server resets the connection instead of closing it.
  bool reset = false;
};
// Makes gtest print a case by its name instead of its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ConnectionFailure : public Connection, public ::testing::WithParamInterface<FailureCase> {};

// Whatever the failure, exactly one Error or Disconnect event must be reported. After that,
// sending still returns success but writes and reports nothing.
TEST_P(ConnectionFailure, EndsWithOneErrorAndNoDisconnectEvent) {
  const auto& c = GetParam();
  if (c.openFirst) {
    Open();
  } else {
    kapi::Check(client->Connect());
    ASSERT_TRUE(server.WaitFor(kLegacyClientHeader));
  }
  if (!c.serverText.empty()) server.Send(c.serverText);
  if (c.drop) server.Drop();
  if (c.reset) server.Reset();
  ASSERT_TRUE(UntilEvent(c.expected));
  // Give any stray event the chance to show.
  ProcessEvents();
  // rfind with position 0 only checks for a prefix, so "Error 7", "Error 8" and the like all
  // count.
  EXPECT_EQ(std::count_if(recorder->events.begin(), recorder->events.end(),
                          [](const std::string& e) { return e.rfind("Error", 0) == 0 || e == "Disconnect"; }),
            1);
  EXPECT_FALSE(Connected());
  // Once the connection is gone, nothing is sent and nothing is reported as sent.
  recorder->sent.clear();
  auto data = BStr::FromUtf8("<presence/>");
  // Sending after the loss is not refused. It has no effect, which the empty sent list below
  // shows.
  EXPECT_TRUE(SUCCEEDED(client->SendData(data.Get())));
  EXPECT_TRUE(recorder->sent.empty());
}

// Each case names the one event expected: 7 for closing or for text that is not a stream, 8 for a
// stream error, 6 for a reset. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionFailure,
    ::testing::Values(
        FailureCase{"ClosedAfterOpening", true, "", true, "Error 7"},
        FailureCase{"ClosedBeforeTheHeader", false, "", true, "Error 7"},
        FailureCase{"StreamError", true, "<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/>", false,
                    "Error 8"},
        FailureCase{"StreamErrorWithTheHeader", false,
                    LoopbackServer::Header("x") + "<stream:error><host-unknown/></stream:error>", false, "Error 8"},
        FailureCase{"ResetByPeer", true, "", false, "Error 6", true},
        FailureCase{"NotAStream", false, "HTTP/1.1 400 Bad Request\r\n\r\n<html>nope</html>", false, "Error 7"}),
    [](const auto& info) { return std::string(info.param.name); });

// A clean disconnect sends the closing tag and reports Disconnect once, with nothing else after
// Connect.
TEST_F(Connection, DisconnectClosesTheStreamAndReportsOnce) {
  Open();
  kapi::Check(client->Disconnect());
  EXPECT_TRUE(server.WaitFor("</stream:stream>"));
  EXPECT_FALSE(Connected());
  ASSERT_TRUE(UntilEvent("Disconnect"));
  EXPECT_THAT(recorder->events, ElementsAre("Connect", "Disconnect"));
}

// Only the client's header has been sent, so Connect has not yet been reported and Disconnect is
// the sole event.
TEST_F(Connection, DisconnectWhileTheServerSaysNothingReturnsAtOnce) {
  kapi::Check(client->Connect());
  ASSERT_TRUE(server.WaitFor(kLegacyClientHeader));
  // The server never opens its stream; Disconnect must not wait for it.
  kapi::Check(client->Disconnect());
  ASSERT_TRUE(UntilEvent("Disconnect"));
  EXPECT_THAT(recorder->events, ElementsAre("Disconnect"));
}

// ForceDisconnect drops the socket without the closing tag and without a Disconnect event.
TEST_F(Connection, ForceDisconnectSendsNothingAndReportsNothing) {
  Open();
  kapi::Check(client->ForceDisconnect());
  EXPECT_FALSE(Connected());
  ProcessEvents();
  EXPECT_THAT(recorder->events, ElementsAre("Connect"));
  EXPECT_THAT(server.Received(), Not(HasSubstr("</stream:stream>")));
  // A new connection can follow; the old reader's leftovers do not reach it.
  LoopbackServer second;
  kapi::Check(client->put_Port(second.Port()));
  kapi::Check(client->Connect());
  ASSERT_TRUE(second.WaitFor(kLegacyClientHeader));
  second.Send(LoopbackServer::Header("again"));
  // Two events: Connect from the first server and Connect from the second, with nothing carried
  // over from the old reader.
  ASSERT_TRUE(Until([&] { return recorder->events.size() == 2; }));
  EXPECT_EQ(kapi::ReadUtf8(client.Get(), &IStanzer::get_StreamID), "again");
}

// The second Connect leaves the open stream alone: the ID is still "first" and no new event is
// reported.
TEST_F(Connection, ConnectWhileConnectedIsIgnored) {
  Open("first");
  kapi::Check(client->Connect());
  ProcessEvents();
  EXPECT_TRUE(Connected());
  EXPECT_EQ(kapi::ReadUtf8(client.Get(), &IStanzer::get_StreamID), "first");
  EXPECT_THAT(recorder->events, ElementsAre("Connect"));
}

// The empty label in the host name means it cannot be resolved. The only event is Error 5, raised
// without any Connect.
TEST_F(Connection, UnresolvableHostIsHostNotFound) {
  kapi::Check(client->put_JID(MakeJID("user@kestrum..invalid/home").Get()));
  kapi::Check(client->Connect());
  ASSERT_TRUE(UntilEvent("Error 5"));
  EXPECT_THAT(recorder->events, ElementsAre("Error 5"));
  EXPECT_FALSE(Connected());
}

}  // namespace
}  // namespace enginetest
