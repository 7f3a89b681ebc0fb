/*
 * Checks the engine objects that the shared test environment's registry creates. Objects are made
 * with Create from an ID string and reached through further interfaces with As on the same object.
 * The tests cover which IDs answer and which give nothing, how a zero limit falls back to its
 * default, and how every object answers a null result pointer. They also check how the object
 * list's Find, Remove and Delete work together, and what AssignTo copies into another object.
 */
#include <functional>

#include "EngineEnvironment.h"
#include "kapi/Properties.h"

namespace enginetest {
namespace {

template <class I>
bool Answers(const char16_t* id) {
  // True only when Create<I> returns a non-null pointer for the ID.
  return static_cast<bool>(Create<I>(id));
}

// Each ID is paired with the interface its object must answer; a failure names the line of the ID
// that gave nothing.
TEST(Component, EveryEngineIDIsCreatedThroughTheRegistry) {
  EXPECT_TRUE(Answers<IJID>(u"Kestrum.Jabber.JID"));
  EXPECT_TRUE(Answers<IStanzer>(u"Kestrum.Jabber.Client"));
  EXPECT_TRUE(Answers<IJabberObject>(u"Kestrum.Jabber.JabberObject"));
  EXPECT_TRUE(Answers<IJabberObjectList>(u"Kestrum.Jabber.JabberObjectList"));
  EXPECT_TRUE(Answers<IJabberRosterItem>(u"Kestrum.Jabber.JabberRosterItem"));
  EXPECT_TRUE(Answers<IJabberMessage>(u"Kestrum.Jabber.Message"));
  EXPECT_TRUE(Answers<IJabberPresence>(u"Kestrum.Jabber.Presence"));
  EXPECT_TRUE(Answers<IJabberInfoQuery>(u"Kestrum.Jabber.InfoQuery"));
  EXPECT_TRUE(Answers<ISMSNumber>(u"Kestrum.Jabber.SMSNumber"));
}

// Every side interface is asked of the one client object, so all of them must be answered by that
// same object.
TEST(Component, ClientAnswersItsSideInterfaces) {
  auto client = Create<IStanzer>(u"Kestrum.Jabber.Client");
  EXPECT_TRUE(client.As<IJCProxySupport>());
  EXPECT_TRUE(client.As<IJCSSLSupport>());
  EXPECT_TRUE(client.As<IJCDebugSupport>());
  EXPECT_TRUE(client.As<IJCConnectStepCallback>());
  EXPECT_TRUE(client.As<IJCLimitSupport>());
  EXPECT_TRUE(client.As<IJabberObject>());
}

// A zero puts back the default instead of being stored: 250 is kept as set, but 0 reads back as
// 30'000. The stanza limit's default is 10 * 1024 * 1024 = 10,485,760.
TEST(Component, LimitsKeepTheirDefaultWhenSetToZero) {
  auto limits = Create<IStanzer>(u"Kestrum.Jabber.Client").As<IJCLimitSupport>();
  ASSERT_TRUE(limits);
  std::int32_t value = 0;
  ASSERT_EQ(limits->put_PhaseTimeout(250), S_OK);
  ASSERT_EQ(limits->get_PhaseTimeout(&value), S_OK);
  EXPECT_EQ(value, 250);
  ASSERT_EQ(limits->put_PhaseTimeout(0), S_OK);
  ASSERT_EQ(limits->get_PhaseTimeout(&value), S_OK);
  EXPECT_EQ(value, 30'000);
  ASSERT_EQ(limits->get_MaxStanzaSize(&value), S_OK);
  EXPECT_EQ(value, 10 * 1024 * 1024);
  // A null result pointer is refused with E_POINTER even for a getter not otherwise used here.
  EXPECT_EQ(limits->get_PingInterval(nullptr), E_POINTER);
}

// A component passing nil for a result gets E_POINTER from every engine object, not a crash.
TEST(Component, NilResultPointersAreRefused) {
  // Every object the table below calls is first obtained with a real result pointer. That way each
  // case reaches a live object, and only the nullptr under test can make the call fail.
  auto client = Create<IStanzer>(u"Kestrum.Jabber.Client");
  auto roster = kapi::ReadRef(client.Get(), &IStanzer::get_Roster);
  ComPtr<IJabberRosterItem> item;
  kapi::Check(roster->Add(item.Out()));
  ComPtr<IJCConnectStep> servicesStep;
  kapi::Check(client->GetServicesConnectStep(servicesStep.Out()));
  ComPtr<IJCAuthMethod> authMethod;
  kapi::Check(client->get_AuthMethods(0, authMethod.Out()));
  auto clientObject = client.As<IJabberObject>();
  auto jid = MakeJID("a@b/c");
  auto packet = Create<IJabberPacket>(u"Kestrum.Jabber.Message");
  auto message = packet.As<IJabberMessage>();
  auto presence = Create<IJabberPresence>(u"Kestrum.Jabber.Presence");
  auto query = Create<IJabberInfoQuery>(u"Kestrum.Jabber.InfoQuery");
  auto object = Create<IJabberObject>(u"Kestrum.Jabber.JabberObject");
  auto list = Create<IJabberObjectList>(u"Kestrum.Jabber.JabberObjectList");
  auto number = Create<ISMSNumber>(u"Kestrum.Jabber.SMSNumber");
  // The name goes into the failure message, so a wrong result points to its row of the table.
  const struct {
    const char* name;
    std::function<HRESULT()> call;
  } cases[] = {
      {"client get_Roster", [&] { return client->get_Roster(nullptr); }},
      {"client get_Connected", [&] { return client->get_Connected(nullptr); }},
      {"client get_IDPrefix", [&] { return client->get_IDPrefix(nullptr); }},
      {"client get_LocalIP", [&] { return client->get_LocalIP(nullptr); }},
      {"client GetNextPacketID", [&] { return client->GetNextPacketID(nullptr); }},
      {"client get_NotifierCount", [&] { return client->get_NotifierCount(nullptr); }},
      {"client get_AuthMethods", [&] { return client->get_AuthMethods(0, nullptr); }},
      {"client GetRosterConnectStep", [&] { return client->GetRosterConnectStep(nullptr); }},
      {"client get_ProxyType", [&] { return client.As<IJCProxySupport>()->get_ProxyType(nullptr); }},
      {"client get_EnableSSL", [&] { return client.As<IJCSSLSupport>()->get_EnableSSL(nullptr); }},
      {"client get_Encrypted", [&] { return client.As<IJCSSLSupport>()->get_Encrypted(nullptr); }},
      {"client get_ExtraCAFile", [&] { return client.As<IJCTrustSupport>()->get_ExtraCAFile(nullptr); }},
      {"client get_MaxStanzaSize", [&] { return client.As<IJCLimitSupport>()->get_MaxStanzaSize(nullptr); }},
      {"client get_LoginMethod", [&] { return client.As<IJCLoginSupport>()->get_LoginMethod(nullptr); }},
      {"client get_AllowPlainInClear", [&] { return client.As<IJCLoginSupport>()->get_AllowPlainInClear(nullptr); }},
      {"client get_ServerHost", [&] { return client.As<IJCLoginSupport>()->get_ServerHost(nullptr); }},
      {"client HasNSHandler", [&] { return clientObject->HasNSHandler(nullptr, nullptr); }},
      {"roster get_Count", [&] { return roster->get_Count(nullptr); }},
      {"roster Find", [&] { return roster->Find(jid.Get(), nullptr); }},
      {"roster get_Parent", [&] { return roster->get_Parent(nullptr); }},
      {"roster item get_Ask", [&] { return item->get_Ask(nullptr); }},
      {"roster item get_Subscription", [&] { return item->get_Subscription(nullptr); }},
      {"roster item get_SMSNumber", [&] { return item->get_SMSNumber(nullptr); }},
      {"services step get_ID", [&] { return servicesStep->get_ID(nullptr); }},
      {"auth method get_Name", [&] { return authMethod->get_Name(nullptr); }},
      {"auth method get_Strength", [&] { return authMethod->get_Strength(nullptr); }},
      {"jid get_Server", [&] { return jid->get_Server(nullptr); }},
      {"jid ToString", [&] { return jid->ToString(nullptr); }},
      {"jid Validate", [&] { return jid->Validate(nullptr); }},
      {"jid Compare", [&] { return jid->Compare(jid.Get(), cmExact, nullptr); }},
      {"packet get_PacketID", [&] { return packet->get_PacketID(nullptr); }},
      {"packet get_ToJID", [&] { return packet->get_ToJID(nullptr); }},
      {"packet get_PacketType", [&] { return packet->get_PacketType(nullptr); }},
      {"message get_Body", [&] { return message->get_Body(nullptr); }},
      {"message get_MessageType", [&] { return message->get_MessageType(nullptr); }},
      {"presence get_Priority", [&] { return presence->get_Priority(nullptr); }},
      {"presence get_Status", [&] { return presence->get_Status(nullptr); }},
      {"info query get_NameSpace", [&] { return query->get_NameSpace(nullptr); }},
      {"info query get_QueryTag", [&] { return query->get_QueryTag(nullptr); }},
      {"object get_Name", [&] { return object->get_Name(nullptr); }},
      {"object get_NSHandlerCount", [&] { return object->get_NSHandlerCount(nullptr); }},
      {"object list get_Count", [&] { return list->get_Count(nullptr); }},
      {"object list Find", [&] { return list->Find(jid.Get(), nullptr); }},
      {"sms number Country", [&] { return number->Country(nullptr); }},
      {"sms number ToString", [&] { return number->ToString(nullptr); }},
      {"sms number Empty", [&] { return number->Empty(nullptr); }},
      {"sms number Compare", [&] { return number->Compare(number.Get(), nullptr); }},
  };
  // Every row must return exactly E_POINTER; any other code, S_OK included, fails with that row's
  // name.
  for (const auto& c : cases) EXPECT_EQ(c.call(), E_POINTER) << c.name;
  // The client's own handlers (ping, roster pushes) answer get_NameSpace.
  const auto handlers = kapi::ReadValue(clientObject.Get(), &IJabberObject::get_NSHandlerCount);
  ASSERT_GT(handlers, 0);
  for (std::int32_t i = 0; i < handlers; ++i) {
    ComPtr<INSHandler> handler;
    // Handlers are fetched by index from 0 up to count - 1.
    kapi::Check(clientObject->get_NSHandlers(i, handler.Out()));
    EXPECT_EQ(handler->get_NameSpace(nullptr), E_POINTER) << "handler " << i;
  }
}

// The IDs differ from registered ones only in case, by a trailing space, by being a prefix, or by
// naming nothing registered. Lookup must therefore match the whole ID exactly.
TEST(Component, UnknownIDsGiveNothingWithoutFailure) {
  for (const char16_t* id : {u"Kestrum.Jabber.Roster", u"Kestrum.Jabber.Auth", u"kestrum.jabber.jid",
                             u"Kestrum.Jabber.JID ", u"Kestrum.Jabber"}) {
    ComPtr<IUnknown> object;
    BStr name(id);
    // An unknown ID is not an error: CreateInstance returns S_OK and leaves the out pointer null.
    EXPECT_EQ(Services()->CreateInstance(name.Get(), object.Out()), S_OK);
    EXPECT_FALSE(object) << U8(id);
  }
}

// Find matches user and server without regard to case and ignores the resource, so "A@B" matches
// both "a@b/x" and "a@b/y".
TEST(Component, ObjectListFindsTheLastMatchIgnoringTheResource) {
  auto list = Create<IJabberObjectList>(u"Kestrum.Jabber.JabberObjectList");
  auto first = Create<IJabberObject>(u"Kestrum.Jabber.JabberObject");
  auto second = Create<IJabberObject>(u"Kestrum.Jabber.JabberObject");
  kapi::Check(first->put_JID(MakeJID("a@b/x").Get()));
  kapi::Check(second->put_JID(MakeJID("a@b/y").Get()));
  kapi::Check(list->Add(first.Get()));
  kapi::Check(list->Add(second.Get()));
  // The list is now [first, second, first]. Find gives the match at index 2, the last one.
  kapi::Check(list->Add(first.Get()));
  ComPtr<IJabberObject> found;
  kapi::Check(list->Find(MakeJID("A@B").Get(), found.Out()));
  EXPECT_EQ(found.Get(), first.Get());
  // The list becomes [second, first], so Find still gives first, now at index 1.
  kapi::Check(list->Remove(first.Get()));  // the first occurrence only
  kapi::Check(list->Find(MakeJID("a@b").Get(), found.Out()));
  EXPECT_EQ(found.Get(), first.Get());
  // Deleting index 1 leaves [second], which is now the only match.
  kapi::Check(list->Delete(1));
  kapi::Check(list->Find(MakeJID("a@b").Get(), found.Out()));
  EXPECT_EQ(found.Get(), second.Get());
  // Only index 0 is left, so Delete(1) is out of range and fails.
  EXPECT_TRUE(FAILED(list->Delete(1)));
  // A member without a JID makes Find fail.
  kapi::Check(list->Add(Create<IJabberObject>(u"Kestrum.Jabber.JabberObject").Get()));
  EXPECT_TRUE(FAILED(list->Find(MakeJID("a@b").Get(), found.Out())));
}

// AssignTo writes into objects the destination already holds. The test checks that handlers arrive
// as new objects with the same namespace.
TEST(Component, JabberObjectAssignToCopiesHandlersAsDummies) {
  auto source = Create<IJabberObject>(u"Kestrum.Jabber.JabberObject");
  auto dest = Create<IJabberObject>(u"Kestrum.Jabber.JabberObject");
  kapi::Check(source->put_JID(MakeJID("svc.server").Get()));
  BStr name(u"Service");
  kapi::Check(source->put_Name(name.Get()));
  kapi::Check(source->put_ObType(otService));
  // The test expects the client's handler at index 0 to be its roster handler, checked at the end
  // by its namespace.
  auto client = Create<IStanzer>(u"Kestrum.Jabber.Client");  // its roster handler is a real one
  ComPtr<INSHandler> handler;
  kapi::Check(client->get_NSHandlers(0, handler.Out()));
  kapi::Check(source->RegisterNSHandler(handler.Get()));
  // Without a JID object on the destination, nothing can be copied.
  EXPECT_TRUE(FAILED(source->AssignTo(dest.Get())));
  auto destJID = MakeJID("old@place");
  kapi::Check(dest->put_JID(destJID.Get()));
  kapi::Check(source->AssignTo(dest.Get()));
  // destJID is the object handed to dest before AssignTo. Reading it back shows the source JID was
  // parsed into it rather than swapped for another object.
  EXPECT_EQ(kapi::ReadUtf8(destJID.Get(), &IJID::ToString), "svc.server");  // the same JID object, re-parsed
  EXPECT_EQ(kapi::ReadUtf8(dest.Get(), &IJabberObject::get_Name), "Service");
  ComPtr<INSHandler> copied;
  kapi::Check(dest->get_NSHandlers(0, copied.Out()));
  // The copy is a different object from the registered handler, yet it answers the same namespace.
  EXPECT_NE(copied.Get(), handler.Get());
  EXPECT_EQ(kapi::ReadUtf8(copied.Get(), &INSHandler::get_NameSpace), "jabber:iq:roster");
}

}  // namespace
}  // namespace enginetest
