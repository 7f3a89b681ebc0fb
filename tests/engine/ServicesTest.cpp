/*
 * Tests how the client asks the server for its services and how the answers to info queries it
 * sent are routed. `GetServerServices` sends an agents query. Each agent in the result becomes a
 * service object under the server, with namespace handlers drawn from its flags. Error answers
 * reach the waiting request as a code and a text, and each request is told at most once. A
 * cancelled request hears nothing. Results that answer a waiting request go to that request, and
 * the IQ notifiers do not see them.
 */
#include "EngineEnvironment.h"
#include "ProbeRequest.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using Services_ = ScriptedConnection;

// The agent's `register` and `transport` flags give handlers for the register and gateway
// namespaces but none for search. `Disconnect` empties the same list object that was fetched
// before.
TEST_F(Services_, AgentsBecomeServiceObjectsOfTheServer) {
  kapi::Check(client->GetServerServices());
  EXPECT_THAT(TakeSent(), ElementsAre(R"(<iq id="0" type="get"><query xmlns="jabber:iq:agents"/></iq>)"));
  Receive(
      "<iq type='result' id='0'><query xmlns='jabber:iq:agents'>"
      "<agent jid='icq.server'><name>ICQ</name><service>icq</service><register/><transport/></agent>"
      "</query></iq>");
  ComPtr<IJabberObject> server;
  kapi::Check(client->get_Server(server.Out()));
  ComPtr<IJabberObjectList> children;
  kapi::Check(server->get_Children(children.Out()));
  std::int32_t count = 0;
  kapi::Check(children->get_Count(&count));
  ASSERT_EQ(count, 1);
  ComPtr<IJabberObject> service;
  kapi::Check(children->get_Items(0, service.Out()));
  ComPtr<IJID> jid;
  kapi::Check(service->get_JID(jid.Out()));
  EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::ToString), "icq.server");
  EXPECT_EQ(kapi::ReadUtf8(service.Get(), &IJabberObject::get_Name), "ICQ");
  EXPECT_EQ(kapi::ReadUtf8(service.Get(), &IJabberObject::get_SubType), "icq");
  JabberObjectType type{};
  kapi::Check(service->get_ObType(&type));
  EXPECT_EQ(type, otService);
  for (const auto& [ns, expected] : {std::pair{u"jabber:iq:register", true}, std::pair{u"jabber:iq:gateway", true},
                                     std::pair{u"jabber:iq:search", false}}) {
    BStr name(ns);
    VARIANT_BOOL has = VARIANT_FALSE;
    kapi::Check(service->HasNSHandler(name.Get(), &has));
    EXPECT_EQ(FromVariantBool(has), expected) << U8(ns);
  }
  // A reset clears the services.
  kapi::Check(client->Disconnect());
  kapi::Check(children->get_Count(&count));
  EXPECT_EQ(count, 0);
}

// `error` is the inner XML of the error answer, and `reported` is the text the ProbeRequest is
// expected to record.
struct ErrorCase {
  const char* error;
  const char* reported;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.reported; }

class RequestErrors : public ScriptedConnection, public ::testing::WithParamInterface<ErrorCase> {};

// The request is the connection's first packet, so it waits on id 0. A second identical error
// answer is not passed on.
TEST_P(RequestErrors, EveryErrorAnswerReachesTheRequest) {
  auto request = kapi::Make<ProbeRequest>();
  kapi::Check(client->SendPacket(request.Get()));
  Receive(std::string("<iq type='error' id='0'>") + GetParam().error + "</iq>");
  EXPECT_THAT(request->answers, ElementsAre(GetParam().reported));
  // Told once only.
  Receive(std::string("<iq type='error' id='0'>") + GetParam().error + "</iq>");
  EXPECT_EQ(request->answers.size(), 1u);
}

// A numeric code with text is reported as given. Without a usable code, the condition sets the
// number, for example not-authorized gives 401 and conflict gives 409. A `text` element replaces
// the condition name, as in "409 Resource in use". An empty code falls back the same way, as in
// "400 bad-request", and an answer with no error element gives "500 ".
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestErrors,
    ::testing::Values(
        ErrorCase{"<error code='404'>Not Found</error>", "404 Not Found"},
        ErrorCase{"<error type='auth'><not-authorized xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                  "</error>",
                  "401 not-authorized"},
        ErrorCase{"<error type='cancel'><conflict/><text>Resource in use</text></error>", "409 Resource in use"},
        ErrorCase{"<error code='' type='modify'><bad-request/></error>", "400 bad-request"},
        ErrorCase{"<error type='cancel'><gone/></error>", "500 gone"},
        ErrorCase{"<error type='wait'><remote-server-timeout/></error>", "504 remote-server-timeout"},
        ErrorCase{"<error type='cancel'><feature-not-implemented/></error>", "501 feature-not-implemented"},
        // An error answer without an error element still ends the wait.
        ErrorCase{"", "500 "}));

// The requests get ids 0 and 1, and id 1 is cancelled before its answer. The repeated result for
// id 0 is dropped, and no result reaches the IQ notifiers.
TEST_F(Services_, ResultsGoToTheRequestNotToIQNotifiersAndCancelledRequestsHearNothing) {
  auto request = kapi::Make<ProbeRequest>();
  kapi::Check(client->SendPacket(request.Get()));
  auto cancelled = kapi::Make<ProbeRequest>();
  kapi::Check(client->SendPacket(cancelled.Get()));
  kapi::Check(client->CancelRequest(cancelled.Get()));
  Receive("<iq type='result' id='0'/><iq type='result' id='1'/><iq type='result' id='0'/>");
  EXPECT_THAT(request->answers, ElementsAre("result"));
  EXPECT_TRUE(cancelled->answers.empty());
  EXPECT_TRUE(recorder->queries.empty());
}

}  // namespace
}  // namespace enginetest
