#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EngineEnvironment.h"
#include "ProbeRequest.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;

// A login with the services and roster steps, answered by a scripted server.
class RosterFlow : public ScriptedConnection {
 protected:
  void SetUp() override {
    ScriptedConnection::SetUp();
    ComPtr<IJCConnectStep> roster;
    kapi::Check(client->GetServicesConnectStep(services_.Out()));
    kapi::Check(client->GetRosterConnectStep(roster.Out()));
    kapi::Check(client->RegisterConnectStep(services_.Get()));
    kapi::Check(client->RegisterConnectStep(roster.Get()));
  }
  IJCConnectStep* Services() const { return services_.Get(); }
  ComPtr<IJabberRoster> Roster() {
    ComPtr<IJabberRoster> roster;
    kapi::Check(client->get_Roster(roster.Out()));
    return roster;
  }
  ComPtr<IJabberRosterItem> Find(const std::string& jid) {
    ComPtr<IJabberRosterItem> item;
    kapi::Check(Roster()->Find(MakeJID(jid).Get(), item.Out()));
    return item;
  }
  std::int32_t Count() {
    std::int32_t count = 0;
    kapi::Check(Roster()->get_Count(&count));
    return count;
  }
  void LoginWithRoster() {
    kapi::Check(client->DoConnectProcedure());
    // The login (fields query and digest) comes first.
    Receive("<iq type='result' id='0'><query xmlns='jabber:iq:auth'><username/><digest/><resource/></query></iq>");
    Receive("<iq type='result' id='1'/>");
    Receive("<iq type='error' id='2'><error type='cancel'><service-unavailable/></error></iq>");
    Receive(
        "<iq type='result' id='3'><query xmlns='jabber:iq:roster'>"
        "<item jid='a@b' name='A' subscription='both'><group>Friends</group></item>"
        "<item jid='c@d' subscription='to'/></query></iq>");
  }

 private:
  ComPtr<IJCConnectStep> services_;
};

TEST_F(RosterFlow, LoginRunsStepsInOrderAndFillsTheRoster) {
  LoginWithRoster();
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_THAT(std::vector(sent.begin() + 2, sent.end()),
              ElementsAre(R"(<iq id="2" type="get"><query xmlns="jabber:iq:agents"/></iq>)",
                          R"(<iq id="3" type="get"><query xmlns="jabber:iq:roster"/></iq>)"));
  // A services error does not stop the login (the error answer also reaches the iq notifiers);
  // the roster items come after the roster step's status.
  EXPECT_THAT(recorder->events,
              ElementsAre("ProcedureStart", "StepStart Kestrum.Jabber.Auth", "StepStatus Kestrum.Jabber.Auth 0",
                          "StepStart Kestrum.Jabber.Services", "StepStatus Kestrum.Jabber.Services 0",
                          "StepStart Kestrum.Jabber.Roster", "InfoQuery ", "StepStatus Kestrum.Jabber.Roster 0",
                          "ProcedureComplete", "RosterItem a@b", "RosterItem c@d"));
  ASSERT_EQ(Count(), 2);
  auto a = Find("a@b");
  EXPECT_EQ(kapi::ReadUtf8(a.Get(), &IJabberObject::get_Name), "A");
  EXPECT_EQ(kapi::ReadUtf8(a.Get(), &IJabberRosterItem::get_Group), "Friends");
  JabberSubscriptionType sub{};
  kapi::Check(a->get_Subscription(&sub));
  EXPECT_EQ(sub, subBoth);
  auto c = Find("c@d");
  EXPECT_EQ(kapi::ReadUtf8(c.Get(), &IJabberObject::get_Name), "c@d");
  kapi::Check(c->get_Subscription(&sub));
  EXPECT_EQ(sub, subTo);
  // A second answer with the same id is not reported to the finished request.
  recorder->events.clear();
  Receive("<iq type='result' id='3'><query xmlns='jabber:iq:roster'/></iq>");
  EXPECT_TRUE(recorder->events.empty());
}

TEST_F(RosterFlow, ALargeRosterInManyReadsKeepsTheStanzasAroundIt) {
  // An answer of more than a million characters, whose text the connection lets go of before
  // it is parsed, cut into reads as a socket delivers them: a message comes in the read that
  // ends it, and a presence is cut between that read and the next.
  kapi::Check(client->DoConnectProcedure());
  Receive("<iq type='result' id='0'><query xmlns='jabber:iq:auth'><username/><digest/><resource/></query></iq>");
  Receive("<iq type='result' id='1'/>");
  Receive("<iq type='result' id='2'/>");
  constexpr int kItems = 12'000;
  const auto item = [](int i) {
    return "<item jid='contact" + std::to_string(i) + "@example.org' name='Contact " + std::to_string(i) +
           "' subscription='both'><group>Group " + std::to_string(i % 50) + "</group></item>";
  };
  std::string text = "<iq type='result' id='3'><query xmlns='jabber:iq:roster'>";
  for (int i = 0; i < kItems; ++i) text += item(i);
  text +=
      "</query></iq><message from='x@y/r' type='chat'><body>after</body></message>"
      "<presence from='contact7@example.org/r'><status>s";
  ASSERT_GT(text.size(), std::size_t{1} << 20);
  recorder->events.clear();
  constexpr std::size_t kRead = 64 * 1024;
  for (std::size_t at = 0; at < text.size(); at += kRead) Receive(text.substr(at, kRead));
  Receive("</status></presence>");

  ASSERT_EQ(Count(), kItems);
  ASSERT_GE(recorder->events.size(), static_cast<std::size_t>(kItems) + 2);
  EXPECT_THAT(std::vector(recorder->events.end() - 3, recorder->events.end()),
              ElementsAre("RosterItem contact11999@example.org", "Message after", "Presence contact7@example.org/r"));
  for (int i : {0, 7, kItems - 1}) {
    auto found = Find("contact" + std::to_string(i) + "@example.org");
    ASSERT_TRUE(found) << i;
    EXPECT_EQ(kapi::ReadUtf8(found.Get(), &IJabberObject::get_Name), "Contact " + std::to_string(i));
    EXPECT_EQ(kapi::ReadUtf8(found.Get(), &IJabberRosterItem::get_Group), "Group " + std::to_string(i % 50));
  }
  ComPtr<IJabberPresence> presence;
  kapi::Check(Find("contact7@example.org")->get_Presence(presence.Out()));
  EXPECT_EQ(kapi::ReadUtf8(presence.Get(), &IJabberPresence::get_Status), "s");
}

TEST_F(RosterFlow, PushesUpdateRemoveAndKeepUnknownSubscription) {
  LoginWithRoster();
  recorder->events.clear();
  Receive(
      "<iq type='set' id='p1'><query xmlns='jabber:iq:roster'>"
      "<item jid='c@d/home' subscription='pending'/></query></iq>");
  EXPECT_EQ(Count(), 2);
  auto c = Find("c@d");
  ComPtr<IJID> jid;
  kapi::Check(c->get_JID(jid.Out()));
  EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::ToString), "c@d/home");
  JabberSubscriptionType sub{};
  kapi::Check(c->get_Subscription(&sub));
  EXPECT_EQ(sub, subTo);
  Receive(
      "<iq type='set' id='p2'><query xmlns='jabber:iq:roster'><item jid='a@b' subscription='remove'/>"
      "</query></iq>");
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(Find("a@b"));
  EXPECT_THAT(recorder->events, ElementsAre("InfoQuery jabber:iq:roster", "RosterItem c@d/home",
                                            "InfoQuery jabber:iq:roster", "RosterItem a@b"));
  kapi::Check(Roster()->Clear());
  EXPECT_EQ(Count(), 1);
}

TEST_F(RosterFlow, PresencesUpdateItemsButSubscriptionsDoNot) {
  LoginWithRoster();
  auto a = Find("a@b");
  Receive("<presence from='A@b/work'><show>away</show><status>lunch</status></presence>");
  ComPtr<IJabberPresence> presence;
  kapi::Check(a->get_Presence(presence.Out()));
  JabberPresenceType type{};
  kapi::Check(presence->get_PresType(&type));
  EXPECT_EQ(type, presAvailable);
  EXPECT_EQ(kapi::ReadUtf8(presence.Get(), &IJabberPresence::get_Status), "lunch");
  EXPECT_NE(presence.Get(), static_cast<IJabberPresence*>(recorder->presences.back().Get()));  // a copy
  // Both addresses of the copy are there to read, the one the stanza lacked as an empty JID.
  ComPtr<IJID> from, to;
  kapi::Check(presence->get_FromJID(from.Out()));
  kapi::Check(presence->get_ToJID(to.Out()));
  ASSERT_TRUE(from && to);
  EXPECT_EQ(kapi::ReadUtf8(from.Get(), &IJID::ToString), "A@b/work");
  EXPECT_EQ(kapi::ReadUtf8(to.Get(), &IJID::ToString), "");
  ComPtr<IJID> toAgain;
  kapi::Check(presence->get_ToJID(toAgain.Out()));
  EXPECT_EQ(toAgain.Get(), to.Get());

  Receive("<presence from='a@b' type='subscribe'/>");
  ComPtr<IJabberPresence> after;
  kapi::Check(a->get_Presence(after.Out()));
  EXPECT_EQ(after.Get(), presence.Get());
  EXPECT_EQ(recorder->presences.size(), 2u);
}

TEST_F(RosterFlow, UpdateSendsTheItemAndTemporaryItemsSendAnEmptyQuery) {
  LoginWithRoster();
  TakeSent();
  auto a = Find("a@b");
  BStr group(u"G");
  kapi::Check(a->put_Group(group.Get()));
  kapi::Check(a->Update());
  kapi::Check(a->put_ItemType(ritTemp));
  kapi::Check(a->Update());
  EXPECT_THAT(TakeSent(), ElementsAre(R"(<iq id="4" type="set"><query xmlns="jabber:iq:roster">)"
                                      R"(<item jid="a@b" name="A" subscription="both"><group>G</group></item>)"
                                      R"(</query></iq>)",
                                      R"(<iq id="5" type="set"><query xmlns="jabber:iq:roster"/></iq>)"));
  // An item of no roster sends nothing.
  auto loose = Create<IJabberRosterItem>(u"Kestrum.Jabber.JabberRosterItem");
  kapi::Check(loose->Update());
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(RosterFlow, FindGivesTheLastMatchAndFollowsAddressChanges) {
  auto roster = Roster();
  ComPtr<IJabberRosterItem> first, second;
  kapi::Check(roster->Add(first.Out()));
  kapi::Check(roster->Add(second.Out()));
  kapi::Check(first->put_JID(MakeJID("x@y/1").Get()));
  kapi::Check(second->put_JID(MakeJID("x@y/2").Get()));
  EXPECT_EQ(Find("X@Y").Get(), second.Get());
  // Re-parsing an item's own JID object moves it to its new address.
  ComPtr<IJID> jid;
  kapi::Check(second->get_JID(jid.Out()));
  BStr other(u"z@y");
  kapi::Check(jid->Parse(other.Get()));
  EXPECT_EQ(Find("x@y").Get(), first.Get());
  EXPECT_EQ(Find("z@y").Get(), second.Get());
  kapi::Check(roster->Remove(first.Get()));
  EXPECT_FALSE(Find("x@y"));
}

TEST_F(RosterFlow, FailedAuthenticationStopsTheProcedure) {
  kapi::Check(client->DoConnectProcedure());
  TakeSent();
  Receive("<iq type='error' id='0'><error code='401'>Unauthorized</error></iq>");
  EXPECT_THAT(recorder->events, ElementsAre("ProcedureStart", "StepStart Kestrum.Jabber.Auth",
                                            "StepStatus Kestrum.Jabber.Auth 1", "InfoQuery "));
  // Neither the services nor the roster are asked for.
  EXPECT_TRUE(TakeSent().empty());
}

// The connection holds its steps and login methods; a running step holds the connection as its
// callback, a running method the login step. Whatever still waits for an answer when the
// connection ends must let go of its callback, or none of them is ever freed.
TEST_F(RosterFlow, WhatWaitsWhenTheConnectionEndsLetsGoOfItsCallback) {
  const auto methodCallbacks = [&] {
    std::int32_t count = 0;
    kapi::Check(client->get_AuthMethodCount(&count));
    int held = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      ComPtr<IJCAuthMethod> method;
      kapi::Check(client->get_AuthMethods(i, method.Out()));
      ComPtr<IJCAuthMethodCallback> callback;
      kapi::Check(method->get_Callback(callback.Out()));
      if (callback) ++held;
    }
    return held;
  };
  const auto stepHoldsCallback = [&] {
    ComPtr<IJCConnectStepCallback> callback;
    kapi::Check(Services()->get_Callback(callback.Out()));
    return static_cast<bool>(callback);
  };
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> ends{
      {"ForceDisconnect", [&] { return client->ForceDisconnect(); }},
      {"Disconnect", [&] { return client->Disconnect(); }},
  };
  for (const auto& [name, end] : ends) {
    // A login method waits for the fields.
    kapi::Check(client->DoConnectProcedure());
    ASSERT_EQ(methodCallbacks(), 1) << name;
    kapi::Check(end());
    EXPECT_EQ(methodCallbacks(), 0) << name;

    // The services step waits for its answer.
    kapi::Check(client->DoConnectProcedure());
    Receive("<iq type='result' id='0'><query xmlns='jabber:iq:auth'><username/><digest/><resource/></query></iq>");
    Receive("<iq type='result' id='1'/>");
    ASSERT_TRUE(stepHoldsCallback()) << name;
    kapi::Check(end());
    EXPECT_FALSE(stepHoldsCallback()) << name;
    TakeSent();
  }
}

// The addresses of the items in a roster answer, as whoever holds the packet reads them.
std::vector<std::string> ItemsIn(IJabberPacket* packet) {
  ComPtr<IXMLElement> xml;
  kapi::Check(packet->get_XML(xml.Out()));
  ComPtr<IXMLElementList> children;
  kapi::Check(xml->get_Children(children.Out()));
  ComPtr<IXMLElement> query;
  kapi::Check(children->get_Items(0, query.Out()));
  ComPtr<IXMLElementList> items;
  kapi::Check(query->get_Children(items.Out()));
  std::int32_t count = 0;
  kapi::Check(items->get_Count(&count));
  std::vector<std::string> jids;
  for (std::int32_t i = 0; i < count; ++i) {
    ComPtr<IXMLElement> item;
    kapi::Check(items->get_Items(i, item.Out()));
    ComPtr<IXMLAttributeList> attributes;
    kapi::Check(item->get_Attributes(attributes.Out()));
    BStr name(u"jid"), value;
    kapi::Check(attributes->get_ValuesByName(name.Get(), value.Out()));
    jids.push_back(U8(kapi::View(value.Get())));
  }
  return jids;
}

// Another reader of the roster namespace, which keeps every packet it is shown.
class RosterAnswerKeeper : public kapi::Object<INSHandler> {
 public:
  HRESULT get_NameSpace(BSTR* value) override {
    *value = kapi::AllocBStr(u"jabber:iq:roster");
    return S_OK;
  }
  HRESULT OnExecute(IJabberPacket* packet) override {
    kept.emplace_back(packet);
    return S_OK;
  }
  std::vector<ComPtr<IJabberPacket>> kept;
};

struct OtherReaderCase {
  const char* name;
  bool onServiceObject;
};
void PrintTo(const OtherReaderCase& c, std::ostream* os) { *os << c.name; }

class RosterAnswerReaders : public RosterFlow, public ::testing::WithParamInterface<OtherReaderCase> {};

// The roster handler may take the login's roster answer apart as it makes the items, but only
// when nobody reads the answer after it.
TEST_P(RosterAnswerReaders, AnotherHandlerOfTheNamespaceSeesTheWholeAnswer) {
  auto keeper = kapi::Make<RosterAnswerKeeper>();
  if (GetParam().onServiceObject) {
    auto service = Create<IJabberObject>(u"Kestrum.Jabber.JabberObject");
    kapi::Check(service->RegisterNSHandler(keeper.Get()));
    ComPtr<IJabberObjectList> children;
    kapi::Check(client->get_Children(children.Out()));
    kapi::Check(children->Add(service.Get()));
  } else {
    kapi::Check(client->RegisterNSHandler(keeper.Get()));
  }
  LoginWithRoster();
  EXPECT_EQ(Count(), 2);
  ASSERT_EQ(keeper->kept.size(), 1u);
  EXPECT_THAT(ItemsIn(keeper->kept[0].Get()), ElementsAre("a@b", "c@d"));
  ComPtr<IXMLElement> xml;
  kapi::Check(keeper->kept[0]->get_XML(xml.Out()));
  EXPECT_THAT(kapi::ReadUtf8(xml.Get(), &IXMLElement::get_InnerXML), ::testing::HasSubstr("<item jid=\"c@d\""));
}

INSTANTIATE_TEST_SUITE_P(Cases, RosterAnswerReaders,
                         ::testing::Values(OtherReaderCase{"OnTheConnection", false},
                                           OtherReaderCase{"OnAServiceObject", true}));

TEST_F(RosterFlow, ARosterRequestHeldByItsSenderKeepsItsAnswer) {
  LoginWithRoster();
  auto request = kapi::Make<ProbeRequest>();
  BStr nameSpace(u"jabber:iq:roster");
  kapi::Check(request->put_NameSpace(nameSpace.Get()));
  kapi::Check(client->SendPacket(request.Get()));
  Receive(
      "<iq type='result' id='4'><query xmlns='jabber:iq:roster'><item jid='e@f' subscription='both'/></query></iq>");
  EXPECT_THAT(request->answers, ElementsAre("result"));
  EXPECT_THAT(ItemsIn(request.Get()), ElementsAre("e@f"));
  EXPECT_EQ(Count(), 3);
}

}  // namespace
}  // namespace enginetest
