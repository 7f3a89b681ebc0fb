// A connection to a server that goes silent, stops reading or pings: time limits, keep-alive
// and the send queue, against the scripted server on loopback.
#include <QCoreApplication>

#include "LoopbackConnection.h"

namespace enginetest {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

class ConnectionLimits : public OnLoopback<> {
 protected:
  void SetUp() override {
    OnLoopback::SetUp();
    // The described login's stream: no version, no features awaited.
    kapi::Check(client.As<IJCLoginSupport>()->put_LoginMethod(lmLegacy));
    limits = client.As<IJCLimitSupport>();
    ASSERT_TRUE(limits);
  }
  // Timers too, not only the connection's posted events: the limits run on them.
  void DeliverEvents() override { QCoreApplication::processEvents(); }
  std::size_t ServerCount(const std::string& text) { return Occurrences(server.Received(), text); }
  // The one error that ended the connection, with the reason the log got.
  void ExpectLost(const std::string& reason) {
    ASSERT_TRUE(UntilEvent("Error 7"));
    EXPECT_THAT(TakeWarnings(), Contains(HasSubstr(reason)));
    EXPECT_FALSE(Connected());
  }

  ComPtr<IJCLimitSupport> limits;
};

TEST_F(ConnectionLimits, ServerSilentBeforeItsHeaderTimesOut) {
  kapi::Check(limits->put_PhaseTimeout(200));
  kapi::Check(client->Connect());
  ASSERT_TRUE(server.WaitFor(kLegacyClientHeader));
  ExpectLost("timed out waiting for the server's stream header");
}

TEST_F(ConnectionLimits, UnansweredLoginStepTimesOut) {
  kapi::Check(limits->put_PhaseTimeout(200));
  Open();
  kapi::Check(client->DoConnectProcedure());
  ASSERT_TRUE(ServerGot("jabber:iq:auth"));
  ExpectLost("timed out waiting for the login step Kestrum.Jabber.Auth");
  EXPECT_THAT(recorder->events, ::testing::Not(Contains("ProcedureComplete")));
}

TEST_F(ConnectionLimits, DisconnectWhileConnectingReturns) {
  kapi::Check(client->Connect());
  ASSERT_TRUE(server.WaitFor(kLegacyClientHeader));
  kapi::Check(client->Disconnect());
  ASSERT_TRUE(UntilEvent("Disconnect"));
}

TEST_F(ConnectionLimits, ServerPingIsAnsweredToItsSender) {
  Open();
  server.Send("<iq type='get' id='p&amp;1' from='localhost'><ping xmlns='urn:xmpp:ping'/></iq>");
  EXPECT_TRUE(ServerGot(R"(<iq type="result" id="p&amp;1" to="localhost"/>)"));
  // The answer is the only one: no error reply besides it.
  ProcessEvents();
  EXPECT_EQ(server.Received().find("service-unavailable"), std::string::npos);
}

TEST_F(ConnectionLimits, QuietConnectionIsPingedAndLostWithoutAnAnswer) {
  kapi::Check(limits->put_PingInterval(150));
  kapi::Check(limits->put_PingTimeout(200));
  Open();
  ASSERT_TRUE(ServerGot(R"(<ping xmlns="urn:xmpp:ping"/></iq>)"));
  EXPECT_THAT(server.Received(), HasSubstr(R"(type="get")"));
  ExpectLost("did not answer a ping");
}

TEST_F(ConnectionLimits, AnsweredPingKeepsTheConnection) {
  kapi::Check(limits->put_PingInterval(150));
  kapi::Check(limits->put_PingTimeout(300));
  Open();
  // Each ping is answered (the first with an error, which counts as well) until a third one
  // shows that the connection was kept.
  for (int answered = 0; answered < 2; ++answered) {
    ASSERT_TRUE(Until([&] { return ServerCount("urn:xmpp:ping") > static_cast<std::size_t>(answered); }));
    const auto received = server.Received();
    const auto at = received.find(" id=\"", received.rfind("<iq"));
    ASSERT_NE(at, std::string::npos) << received;
    const auto id = received.substr(at + 5, received.find('"', at + 5) - at - 5);
    server.Send(answered == 0 ? "<iq type='error' id='" + id + "'><error code='501'/></iq>"
                              : "<iq type='result' id='" + id + "'/>");
  }
  ASSERT_TRUE(Until([&] { return ServerCount("urn:xmpp:ping") >= 3; }));
  EXPECT_THAT(recorder->events, ::testing::Not(Contains("Error 7")));
}

// A server that takes nothing: sending never blocks, the queue's bound refuses more, and the
// connection is given up once nothing has been taken for the send time-out.
TEST_F(ConnectionLimits, ServerThatStopsReadingNeverBlocksTheSender) {
  kapi::Check(limits->put_MaxSendQueue(1 << 20));
  kapi::Check(limits->put_SendTimeout(300));
  Open();
  server.StopReading();
  const auto piece = BStr::FromUtf8("<message><body>" + std::string(60000, 'x') + "</body></message>");
  HRESULT refused = S_OK;
  for (int i = 0; i < 2000 && SUCCEEDED(refused); ++i) refused = client->SendData(piece.Get());
  EXPECT_TRUE(FAILED(refused));
  ExpectLost("to take what was sent");
}

TEST_F(ConnectionLimits, DisconnectFromAServerThatStopsReadingEndsInOrder) {
  Open();
  server.StopReading();
  // More than the socket buffers hold, so text is still queued when Disconnect comes.
  const auto piece = BStr::FromUtf8("<message><body>" + std::string(60000, 'x') + "</body></message>");
  for (int i = 0; i < 200; ++i) kapi::Check(client->SendData(piece.Get()));
  kapi::Check(client->Disconnect());
  ASSERT_TRUE(UntilEvent("Disconnect"));
  EXPECT_THAT(recorder->events, ::testing::Not(Contains("Error 7")));
}

TEST_F(ConnectionLimits, DisconnectWritesWhatWasSentBeforeIt) {
  Open();
  const std::string bulk = "<message><body>" + std::string(4 << 20, 'y') + "</body></message>";
  const auto text = BStr::FromUtf8(bulk);
  kapi::Check(client->SendData(text.Get()));
  kapi::Check(client->Disconnect());
  ASSERT_TRUE(server.WaitFor("</stream:stream>"));
  EXPECT_NE(server.Received().find(bulk + "</stream:stream>"), std::string::npos);
}

}  // namespace
}  // namespace enginetest
