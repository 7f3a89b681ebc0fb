/*
 * Tests how received text becomes stanzas and reaches the client's notifiers and namespace
 * handlers, and how outgoing text and packet IDs are made. Each test runs on a fresh
 * ScriptedConnection. `Receive` feeds raw text as if read from the socket. The recorder logs each
 * dispatched stanza as an event string and keeps the raw chunks and typed packets. `TakeSent` and
 * `TakeWarnings` drain what the client wrote and what it warned about. Text fed from a file
 * through the debug interface is only dispatched once the event loop runs.
 */
#include <QTemporaryFile>

#include "EngineEnvironment.h"

namespace enginetest {
namespace {

using Routing = ScriptedConnection;
using ::testing::ElementsAre;

// A stanza cut in the middle of a tag is held until its closing tag arrives and then dispatched
// once. The raw chunks still reach the recorder as they came.
TEST_F(Routing, StanzaSplitOverChunksIsDispatchedOnceWhenComplete) {
  Receive("<message from='a@b'><bo");
  Receive("dy>hi</body></message>");
  EXPECT_THAT(recorder->events, ElementsAre("Message hi"));
  EXPECT_THAT(recorder->received, ElementsAre("<message from='a@b'><bo", "dy>hi</body></message>"));
}

// Stanzas that share a chunk are dispatched one after another in their order in the text.
TEST_F(Routing, TwoStanzasInOneChunkInOrder) {
  Receive("<message><body>1</body></message><presence from='c@d'/>");
  EXPECT_THAT(recorder->events, ElementsAre("Message 1", "Presence c@d"));
}

// The reply carries `to`, then `id` "0" because it is the connection's first sent packet, then the
// default type "normal". Umlauts and the emoji come back unchanged in both directions.
TEST_F(Routing, NonAsciiTextSurvivesBothWays) {
  Receive("<message from='jürgen@exämple.org'><body>Grüße 😀</body></message>");
  ASSERT_EQ(recorder->messages.size(), 1u);
  ComPtr<IJID> from;
  kapi::Check(recorder->messages[0]->get_FromJID(from.Out()));
  EXPECT_EQ(kapi::ReadUtf8(from.Get(), &IJID::ToString), "jürgen@exämple.org");
  EXPECT_EQ(kapi::ReadUtf8(recorder->messages[0].Get(), &IJabberMessage::get_Body), "Grüße 😀");

  auto reply = Create<IJabberMessage>(u"Kestrum.Jabber.Message");
  kapi::Check(reply->put_ToJID(from.Get()));
  auto body = BStr::FromUtf8("Tschüß ☕");
  kapi::Check(reply->put_Body(body.Get()));
  kapi::Check(client->SendPacket(reply.Get()));
  EXPECT_THAT(TakeSent(),
              ElementsAre(R"(<message to="jürgen@exämple.org" id="0" type="normal"><body>Tschüß ☕</body></message>)"));
}

// A `stream:features` element is skipped without a warning, and the message after it in the same
// chunk is still dispatched.
TEST_F(Routing, StreamFeaturesAreIgnoredLikeStreamErrors) {
  Receive(
      "<stream:features><auth xmlns='http://jabber.org/features/iq-auth'/></stream:features>"
      "<message><body>after</body></message>");
  EXPECT_THAT(recorder->events, ElementsAre("Message after"));
  EXPECT_TRUE(TakeWarnings().empty());
}

// An unknown root such as `<foo/>` gives exactly one warning, but it does not stop parsing. The
// messages on both sides of it are dispatched.
TEST_F(Routing, UnknownRootFailsButLaterStanzasAreStillDispatched) {
  Receive("<message><body>before</body></message><foo/><message><body>after</body></message>");
  EXPECT_THAT(recorder->events, ElementsAre("Message before", "Message after"));
  const auto warnings = TakeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Jabber Protocol: Invalid Root Element Name"), std::string::npos);
  // The connection keeps working afterwards.
  Receive("<message><body>next</body></message>");
  EXPECT_EQ(recorder->events.back(), "Message next");
}

// `DebugFile` queues the file's text as received data. Nothing is dispatched until `ProcessEvents`
// runs the loop. A path that cannot be opened makes the call fail.
TEST_F(Routing, DebugFileFeedsAFileAsReceivedText) {
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write("<message><body>aus der Datei ✓</body></message>");
  file.flush();
  auto debug = client.As<IJCDebugSupport>();
  BStr name(file.fileName().toStdU16String());
  kapi::Check(debug->DebugFile(name.Get()));
  ProcessEvents();
  EXPECT_THAT(recorder->events, ElementsAre("Message aus der Datei ✓"));
  BStr missing(u"/nonexistent/stanzas.xml");
  EXPECT_TRUE(FAILED(debug->DebugFile(missing.Get())));
}

// Both handlers write into the recorder's own event log, so one list shows the order across the IQ
// notifier and the handlers. Handlers are called in the order they were registered.
TEST_F(Routing, InfoQueriesGoToIQNotifiersAndHandlersInOrder) {
  struct Handler : kapi::Object<INSHandler> {
    Handler(std::vector<std::string>* log, std::string tag) : log(log), tag(std::move(tag)) {}
    HRESULT get_NameSpace(BSTR* value) override {
      *value = kapi::AllocBStr(u"urn:test");
      return S_OK;
    }
    HRESULT OnExecute(IJabberPacket*) override {
      log->push_back("Handler " + tag);
      return S_OK;
    }
    std::vector<std::string>* log;
    std::string tag;
  };
  kapi::Check(client->RegisterNSHandler(kapi::Make<Handler>(&recorder->events, "1").Get()));
  kapi::Check(client->RegisterNSHandler(kapi::Make<Handler>(&recorder->events, "2").Get()));
  Receive("<iq type='get' id='s1' from='x@y'><query xmlns='urn:test'/></iq>");
  EXPECT_THAT(recorder->events, ElementsAre("InfoQuery urn:test", "Handler 1", "Handler 2"));
}

// Each ID is the prefix plus a counter that starts at zero. `SendPacket` stamps "k0", and
// `GetNextPacketID` then yields "k1". `Disconnect` resets the counter, so the next ID is "k0"
// again, and it leaves two namespace handlers, with the ping handler at index 1.
TEST_F(Routing, PacketIDsCountFromZeroWithPrefixAndResetOnDisconnect) {
  BStr prefix(u"k");
  kapi::Check(client->put_IDPrefix(prefix.Get()));
  auto presence = Create<IJabberPresence>(u"Kestrum.Jabber.Presence");
  kapi::Check(client->SendPacket(presence.Get()));
  EXPECT_EQ(kapi::ReadUtf8(presence.Get(), &IJabberPacket::get_PacketID), "k0");
  BStr next;
  kapi::Check(client->GetNextPacketID(next.Out()));
  EXPECT_EQ(next.Utf8(), "k1");
  kapi::Check(client->Disconnect());
  kapi::Check(client->GetNextPacketID(next.Out()));
  EXPECT_EQ(next.Utf8(), "k0");
  std::int32_t handlers = 0;
  kapi::Check(client->get_NSHandlerCount(&handlers));
  ASSERT_EQ(handlers, 2);  // the roster handler of the new roster, and the ping handler
  ComPtr<INSHandler> ping;
  kapi::Check(client->get_NSHandlers(1, ping.Out()));
  EXPECT_EQ(kapi::ReadUtf8(ping.Get(), &INSHandler::get_NameSpace), "urn:xmpp:ping");
}

// `TextOnly` prefixes each text with its direction: 0 for received text, 1 for sent text. After
// removal only one notifier is left, and the later `<message/>` adds nothing to `texts`.
TEST_F(Routing, NotifierRegistrationAndRemoval) {
  struct TextOnly : kapi::Object<IJCTextNotifier> {
    HRESULT OnText(BSTR text, std::int32_t direction) override {
      texts.push_back(std::to_string(direction) + kapi::ToUtf8(text));
      return S_OK;
    }
    std::vector<std::string> texts;
  };
  auto text = kapi::Make<TextOnly>();
  kapi::Check(client->RegisterNotifier(text->Unknown()));
  Receive("<message><body>x</body></message>");
  BStr data(u" ");
  kapi::Check(client->SendData(data.Get()));
  EXPECT_THAT(text->texts, ElementsAre("0<message><body>x</body></message>", "1 "));
  kapi::Check(client->RemoveNotifier(text->Unknown()));
  std::int32_t count = 0;
  kapi::Check(client->get_NotifierCount(&count));
  EXPECT_EQ(count, 1);
  Receive("<message/>");
  EXPECT_EQ(text->texts.size(), 2u);
}

}  // namespace
}  // namespace enginetest
