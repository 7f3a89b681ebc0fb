// Who may answer our requests and change the roster, and the answers owed to queries that
// nobody here serves. The account is user@example.org/home throughout.
#include "EngineEnvironment.h"
#include "ProbeRequest.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The error element expected inside every service-unavailable reply, in the double-quoted form the
// engine writes.
constexpr char kServiceUnavailable[] =
    R"(<error code="503" type="cancel"><service-unavailable xmlns="urn:ietf:params:xml:ns:xmpp-stanzas"/></error>)";

// The replies expected to a query with this id from this sender (none when empty).
std::string ReplyStart(const std::string& from, const std::string& id, const char* type) {
  return "<iq" + (from.empty() ? std::string() : " to=\"" + from + "\"") + " id=\"" + id + "\" type=\"" + type + "\"";
}
std::string ResultReply(const std::string& from, const std::string& id) {
  return ReplyStart(from, id, "result") + "/>";
}
std::string ErrorReply(const std::string& from, const std::string& id) {
  // The full refusal: the reply start, the service-unavailable error, and the closing tag.
  return ReplyStart(from, id, "error") + ">" + kServiceUnavailable + "</iq>";
}

// Written in single quotes with a leading space, ready to splice after the id. An empty sender
// adds nothing, so that stanza comes as if from the server.
std::string FromAttribute(const std::string& from) { return from.empty() ? "" : " from='" + from + "'"; }

class Account : public ScriptedConnection {
 protected:
  void SetUp() override {
    ScriptedConnection::SetUp();
    // Every sender check in these tests compares against this full address, its bare form, or its
    // domain.
    kapi::Check(client->put_JID(MakeJID("user@example.org/home").Get()));
  }
  // Tests treat an empty pointer as "not on the roster".
  ComPtr<IJabberRosterItem> Find(const std::string& jid) {
    ComPtr<IJabberRoster> roster;
    kapi::Check(client->get_Roster(roster.Out()));
    ComPtr<IJabberRosterItem> item;
    kapi::Check(roster->Find(MakeJID(jid).Get(), item.Out()));
    return item;
  }
  // A contact the server has put on the list.
  void AddFriend() {
    // The seeding push has no from attribute, so it is accepted as coming from the server.
    Receive(
        "<iq type='set' id='seed'><query xmlns='jabber:iq:roster'>"
        "<item jid='friend@example.org' name='Friend' subscription='both'/></query></iq>");
    ASSERT_TRUE(Find("friend@example.org"));
    // Throws away the result sent for the seed and its events, so each test sees only what its own
    // stanzas cause.
    TakeSent();
    recorder->events.clear();
  }
};

// ---------------------------------------------------------------------------------------------
// Roster pushes

struct PushCase {
  const char* from;
  bool accepted;
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << "from '" << c.from << "'"; }

class RosterPushSender : public Account, public ::testing::WithParamInterface<PushCase> {};

// An accepted push removes the contact and is answered with a result. A refused one leaves the
// roster as it was and gets service-unavailable. The InfoQuery event is recorded either way.
TEST_P(RosterPushSender, OnlyTheServerMayRemoveAContact) {
  AddFriend();
  const std::string from = GetParam().from;
  Receive("<iq type='set' id='push1'" + FromAttribute(from) +
          "><query xmlns='jabber:iq:roster'><item jid='friend@example.org' subscription='remove'/></query></iq>");
  if (GetParam().accepted) {
    EXPECT_FALSE(Find("friend@example.org"));
    EXPECT_THAT(recorder->events, ElementsAre("InfoQuery jabber:iq:roster", "RosterItem friend@example.org"));
    EXPECT_THAT(TakeSent(), ElementsAre(ResultReply(from, "push1")));
  } else {
    EXPECT_TRUE(Find("friend@example.org"));
    EXPECT_THAT(recorder->events, ElementsAre("InfoQuery jabber:iq:roster"));
    EXPECT_THAT(TakeSent(), ElementsAre(ErrorReply(from, "push1")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Senders, RosterPushSender,
    ::testing::Values(PushCase{"", true}, PushCase{"user@example.org", true}, PushCase{"USER@Example.ORG", true},
                      // Not even the server's own name or another session
                      // of the account: pushes come from the bare address.
                      PushCase{"example.org", false}, PushCase{"user@example.org/home", false},
                      PushCase{"friend@example.org", false}, PushCase{"mallory@evil.example/x", false},
                      PushCase{"user@example.org@evil.example", false}, PushCase{"user@example.org/", false}));

// Both pushes come from a stranger: the first tries to add the stranger, the second tries to
// rename a friend. Each gets its own error reply, and the friend keeps the name "Friend".
TEST_F(Account, AStrangerCanNeitherAddNorRenameContacts) {
  AddFriend();
  Receive(
      "<iq type='set' id='a1' from='mallory@evil.example'><query xmlns='jabber:iq:roster'>"
      "<item jid='mallory@evil.example' name='Your bank' subscription='both'/></query></iq>"
      "<iq type='set' id='a2' from='mallory@evil.example'><query xmlns='jabber:iq:roster'>"
      "<item jid='friend@example.org' name='Mallory' subscription='both'/></query></iq>");
  EXPECT_FALSE(Find("mallory@evil.example"));
  EXPECT_EQ(kapi::ReadUtf8(Find("friend@example.org").Get(), &IJabberObject::get_Name), "Friend");
  EXPECT_THAT(TakeSent(),
              ElementsAre(ErrorReply("mallory@evil.example", "a1"), ErrorReply("mallory@evil.example", "a2")));
}

// A roster result is taken only when it carries the id of our roster request and comes from the
// account. A wrong id or the right id from a contact must both be ignored.
TEST_F(Account, ARosterResultCountsOnlyAsTheAnswerToOurRosterRequest) {
  // Unasked: no request of ours has this id.
  Receive(
      "<iq type='result' id='nobody-asked'><query xmlns='jabber:iq:roster'>"
      "<item jid='eve@example.org'/></query></iq>");
  EXPECT_FALSE(Find("eve@example.org"));

  ComPtr<IJabberRoster> roster;
  kapi::Check(client->get_Roster(roster.Out()));
  // This is the first request sent, so it gets id "0", as the sent text at the end shows. The
  // probe sent later gets id "1".
  kapi::Check(roster->Get());
  // Our request's id, but from a contact.
  Receive(
      "<iq type='result' id='0' from='friend@example.org/pc'><query xmlns='jabber:iq:roster'>"
      "<item jid='eve@example.org'/></query></iq>");
  EXPECT_FALSE(Find("eve@example.org"));
  // A contact answering a request of another kind cannot slip a roster in either.
  auto probe = kapi::Make<ProbeRequest>();
  BStr nameSpace(u"jabber:iq:version");
  kapi::Check(probe->put_NameSpace(nameSpace.Get()));
  kapi::Check(probe->put_ToJID(MakeJID("friend@example.org/pc").Get()));
  kapi::Check(client->SendPacket(probe.Get()));
  Receive(
      "<iq type='result' id='1' from='friend@example.org/pc'><query xmlns='jabber:iq:roster'>"
      "<item jid='eve@example.org'/></query></iq>");
  // The probe takes the result as the answer to its own request. The roster it carries is still
  // not applied.
  EXPECT_THAT(probe->answers, ElementsAre("result"));
  EXPECT_FALSE(Find("eve@example.org"));
  // The real answer still finds the roster request waiting.
  Receive(
      "<iq type='result' id='0' from='user@example.org'><query xmlns='jabber:iq:roster'>"
      "<item jid='bob@example.org'/></query></iq>");
  EXPECT_TRUE(Find("bob@example.org"));
  EXPECT_FALSE(Find("eve@example.org"));
  // Results are never answered.
  EXPECT_THAT(TakeSent(), ElementsAre(R"(<iq id="0" type="get"><query xmlns="jabber:iq:roster"/></iq>)",
                                      R"(<iq to="friend@example.org/pc" id="1" type="get">)"
                                      R"(<query xmlns="jabber:iq:version"/></iq>)"));
}

// ---------------------------------------------------------------------------------------------
// Answers to requests

struct AnswerCase {
  const char* to;    // of the request; empty: none
  const char* from;  // of the answer; empty: none
  bool accepted;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << "to '" << c.to << "' from '" << c.from << "'"; }

class AnswerSender : public Account, public ::testing::WithParamInterface<AnswerCase> {};

// The probe is the first request sent, so the answer uses id "0". A refused answer must leave the
// probe unanswered and still waiting.
TEST_P(AnswerSender, OnlyTheEntityAskedCanAnswer) {
  const auto& c = GetParam();
  auto probe = kapi::Make<ProbeRequest>();
  BStr nameSpace(u"urn:test");
  kapi::Check(probe->put_NameSpace(nameSpace.Get()));
  if (*c.to) kapi::Check(probe->put_ToJID(MakeJID(c.to).Get()));
  kapi::Check(client->SendPacket(probe.Get()));
  Receive(std::string("<iq type='result' id='0'") + FromAttribute(c.from) + "/>");
  if (c.accepted) {
    EXPECT_THAT(probe->answers, ElementsAre("result"));
    return;
  }
  EXPECT_THAT(probe->answers, IsEmpty());
  // A forged error is no answer either, and the request still waits for the real one.
  Receive(std::string("<iq type='error' id='0'") + FromAttribute(c.from) + "><error code='404'/></iq>");
  EXPECT_THAT(probe->answers, IsEmpty());
  // The real answer comes from the entity asked. When that is empty, it comes with no from, which
  // the cases accept as the server.
  Receive(std::string("<iq type='result' id='0'") + FromAttribute(c.to) + "/>");
  EXPECT_THAT(probe->answers, ElementsAre("result"));
}

INSTANTIATE_TEST_SUITE_P(Senders, AnswerSender,
                         ::testing::Values(
                             // Asked the server: it may answer as itself, as the account or without any address.
                             AnswerCase{"", "", true}, AnswerCase{"", "user@example.org", true},
                             AnswerCase{"", "user@example.org/home", true}, AnswerCase{"", "example.org", true},
                             AnswerCase{"", "EXAMPLE.org", true}, AnswerCase{"user@example.org", "", true},
                             AnswerCase{"user@example.org", "example.org", true},
                             AnswerCase{"", "mallory@evil.example", false},
                             AnswerCase{"", "user@example.org/other", false}, AnswerCase{"", "evil.example", false},
                             AnswerCase{"", "user@example.org@evil.example", false},
                             // Asked somebody else: only they answer.
                             AnswerCase{"bob@example.org/pc", "bob@example.org/pc", true},
                             AnswerCase{"conference.example.org", "Conference.Example.org", true},
                             // Asked our own server by name (a ping): it may leave its address out.
                             AnswerCase{"example.org", "example.org", true}, AnswerCase{"example.org", "", true},
                             AnswerCase{"example.org", "user@example.org/home", true},
                             AnswerCase{"example.org", "mallory@evil.example", false},
                             // Local part and domain are matched without case, in any script; the resource exactly.
                             AnswerCase{"bob@exämple.org/PC", "BOB@EXÄMPLE.org/PC", true},
                             AnswerCase{"bob@example.org/pc", "bob@example.org/PC", false},
                             AnswerCase{"bob@example.org/pc", "", false},
                             AnswerCase{"bob@example.org/pc", "example.org", false},
                             AnswerCase{"bob@example.org/pc", "bob@example.org/phone", false},
                             AnswerCase{"bob@example.org", "bob@example.org/pc", false},
                             AnswerCase{"bob@example.org/pc", "mallory@evil.example", false}));

// ---------------------------------------------------------------------------------------------
// Queries nobody serves

struct UnservedCase {
  const char* name;
  const char* stanza;
  std::string reply;  // empty: none
};
void PrintTo(const UnservedCase& c, std::ostream* os) { *os << c.name; }

class UnservedQuery : public Account, public ::testing::WithParamInterface<UnservedCase> {};

// Whether an unhandled get or set is refused depends on the client's own handlers, not those of
// child objects. Results and errors never get a reply.
TEST_P(UnservedQuery, GetsServiceUnavailableUnlessHandledOrAnAnswer) {
  // Serves urn:served on the client. OnExecute only reports success, which is enough for the query
  // to count as handled.
  struct Handler : kapi::Object<INSHandler> {
    HRESULT get_NameSpace(BSTR* value) override {
      *value = kapi::AllocBStr(u"urn:served");
      return S_OK;
    }
    HRESULT OnExecute(IJabberPacket*) override { return S_OK; }
  };
  kapi::Check(client->RegisterNSHandler(kapi::Make<Handler>().Get()));
  // A handler on a service object only says what the service supports.
  auto service = Create<IJabberObject>(u"Kestrum.Jabber.JabberObject");
  struct ServiceFeature : Handler {
    HRESULT get_NameSpace(BSTR* value) override {
      *value = kapi::AllocBStr(u"jabber:iq:register");
      return S_OK;
    }
  };
  // Registered on the child service, not the client, so a jabber:iq:register query still gets
  // service-unavailable.
  kapi::Check(service->RegisterNSHandler(kapi::Make<ServiceFeature>().Get()));
  ComPtr<IJabberObjectList> children;
  kapi::Check(client->get_Children(children.Out()));
  kapi::Check(children->Add(service.Get()));

  Receive(GetParam().stanza);
  if (!GetParam().reply.empty())
    EXPECT_THAT(TakeSent(), ElementsAre(GetParam().reply));
  else
    EXPECT_THAT(TakeSent(), IsEmpty());
}

// RosterIsServedToNobody shows that a contact's roster get is refused like any unknown query.
// FromTheServer shows that the refusal to the server carries no to.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnservedQuery,
    ::testing::Values(
        UnservedCase{"UnknownGet", "<iq type='get' id='q1' from='bob@example.org/pc'><query xmlns='urn:x'/></iq>",
                     ErrorReply("bob@example.org/pc", "q1")},
        UnservedCase{"UnknownSet", "<iq type='set' id='q2' from='bob@example.org/pc'><command xmlns='urn:x'/></iq>",
                     ErrorReply("bob@example.org/pc", "q2")},
        UnservedCase{"NoPayload", "<iq type='get' id='q3' from='bob@example.org/pc'/>",
                     ErrorReply("bob@example.org/pc", "q3")},
        UnservedCase{"OnlyAServiceKnowsIt",
                     "<iq type='get' id='q4' from='bob@example.org/pc'><query xmlns='jabber:iq:register'/></iq>",
                     ErrorReply("bob@example.org/pc", "q4")},
        UnservedCase{"RosterIsServedToNobody",
                     "<iq type='get' id='q5' from='bob@example.org/pc'><query xmlns='jabber:iq:roster'/></iq>",
                     ErrorReply("bob@example.org/pc", "q5")},
        UnservedCase{"FromTheServer", "<iq type='get' id='q6'><query xmlns='urn:x'/></iq>", ErrorReply("", "q6")},
        UnservedCase{"Handled", "<iq type='get' id='q7' from='bob@example.org/pc'><query xmlns='urn:served'/></iq>",
                     ""},
        UnservedCase{"Result", "<iq type='result' id='q8' from='bob@example.org/pc'><query xmlns='urn:x'/></iq>", ""},
        UnservedCase{"Error",
                     "<iq type='error' id='q9' from='bob@example.org/pc'><query xmlns='urn:x'/>"
                     "<error type='cancel'><service-unavailable/></error></iq>",
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace enginetest
