// The received stream over a real socket: what the client answers a server that closes its
// stream or breaks it, and that the connection is then gone; a burst of messages taken in by a
// busy program.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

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

// Counts the event loop's turns: delivered once in each round of posted events, posted anew.
class Turns : public QObject {
 public:
  Turns() { Post(); }
  int count = 0;

 protected:
  void customEvent(QEvent*) override {
    ++count;
    Post();
  }

 private:
  void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
};

// The message handling of a busy program: a millisecond a message, each noting its turn.
class SlowProgram : public kapi::Object<IJCMessageNotifier> {
 public:
  explicit SlowProgram(const Turns& turns) : turns_(turns) {}
  HRESULT OnMessage(IJabberMessage*) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    turnOf.push_back(turns_.count);
    return S_OK;
  }
  std::vector<int> turnOf;

 private:
  const Turns& turns_;
};

struct BurstCase {
  const char* name;
  std::string after;      // server text after the burst, in the same write
  bool drop;              // the server closes the connection after the burst
  std::string lastEvent;  // reported after the messages; empty: the connection stays
  bool turnsBetween;      // the loop gets its turns while the messages are routed
};
void PrintTo(const BurstCase& c, std::ostream* out) { *out << c.name; }

class Burst : public OnLoopback<>, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(Burst, ArrivesWholeAndInOrder) {
  const auto& c = GetParam();
  OpenStream("<stream:stream ", LoopbackServer::Header("s1"));
  Turns turns;
  auto program = kapi::Make<SlowProgram>(turns);
  kapi::Check(client->RegisterNotifier(program->Unknown()));
  constexpr int kMessages = 600;
  std::string burst;
  std::vector<std::string> expected{"Connect"};
  for (int i = 1; i <= kMessages; ++i) {
    burst += "<message type='chat'><body>m" + std::to_string(i) + "</body></message>";
    expected.push_back("Message m" + std::to_string(i));
  }
  if (!c.lastEvent.empty()) expected.push_back(c.lastEvent);
  server.Send(burst + c.after);
  if (c.drop) server.Drop();
  ASSERT_TRUE(Until([&] { return recorder->events.size() >= expected.size(); }))
      << recorder->events.size() << " events, the last " << recorder->events.back();
  ProcessEvents();
  EXPECT_EQ(recorder->events, expected);
  if (!c.turnsBetween) return;
  // Routed in slices: a turn of the loop never passes while all of them are handled, only a
  // share. (At once, the reads that came in while the first was handled make one long turn.)
  std::size_t longest = 0;
  for (std::size_t i = 0, run = 0; i < program->turnOf.size(); ++i) {
    run = i > 0 && program->turnOf[i] == program->turnOf[i - 1] ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  EXPECT_LE(longest, static_cast<std::size_t>(kMessages / 4));
}

INSTANTIATE_TEST_SUITE_P(Cases, Burst,
                         ::testing::Values(BurstCase{"ConnectionStays", "", false, "", true},
                                           BurstCase{"ServerClosesTheStream", "</stream:stream>", false, "Error 7",
                                                     true},
                                           // The rest is routed at once, before the end is told.
                                           BurstCase{"ServerDrops", "", true, "Error 7", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace enginetest
