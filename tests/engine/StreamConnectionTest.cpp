// The received stream over a real socket: what the client answers a server that closes its
// stream or breaks it, and that the connection is then gone.
#include "LoopbackConnection.h"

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

class StreamEnd : public OnLoopback<>, public ::testing::WithParamInterface<EndCase> {};

TEST_P(StreamEnd, AnswersOnTheWireAndReportsTheConnectionLost) {
  const auto& c = GetParam();
  OpenStream("<stream:stream ", LoopbackServer::Header("s1"));
  server.Send("<message><body>before</body></message>" + c.serverText);
  ASSERT_TRUE(UntilEvent(c.error));
  EXPECT_THAT(recorder->events, ElementsAre("Connect", "Message before", c.error));
  EXPECT_TRUE(server.WaitFor(c.answer));
  const auto received = server.Received();
  EXPECT_EQ(received.substr(received.size() - c.answer.size()), c.answer);
  EXPECT_FALSE(Connected());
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
