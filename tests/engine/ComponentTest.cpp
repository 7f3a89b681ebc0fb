#include "EngineEnvironment.h"

namespace enginetest {
namespace {

template <class I>
bool Answers(const char16_t* id) {
  return static_cast<bool>(Create<I>(id));
}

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

TEST(Component, ClientAnswersItsSideInterfaces) {
  auto client = Create<IStanzer>(u"Kestrum.Jabber.Client");
  EXPECT_TRUE(client.As<IJCProxySupport>());
  EXPECT_TRUE(client.As<IJCSSLSupport>());
  EXPECT_TRUE(client.As<IJCDebugSupport>());
  EXPECT_TRUE(client.As<IJCConnectStepCallback>());
  EXPECT_TRUE(client.As<IJCLimitSupport>());
  EXPECT_TRUE(client.As<IJabberObject>());
}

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
  EXPECT_EQ(limits->get_PingInterval(nullptr), E_POINTER);
}

TEST(Component, UnknownIDsGiveNothingWithoutFailure) {
  for (const char16_t* id : {u"Kestrum.Jabber.Roster", u"Kestrum.Jabber.Auth", u"kestrum.jabber.jid",
                             u"Kestrum.Jabber.JID ", u"Kestrum.Jabber"}) {
    ComPtr<IUnknown> object;
    BStr name(id);
    EXPECT_EQ(Services()->CreateInstance(name.Get(), object.Out()), S_OK);
    EXPECT_FALSE(object) << U8(id);
  }
}

TEST(Component, ObjectListFindsTheLastMatchIgnoringTheResource) {
  auto list = Create<IJabberObjectList>(u"Kestrum.Jabber.JabberObjectList");
  auto first = Create<IJabberObject>(u"Kestrum.Jabber.JabberObject");
  auto second = Create<IJabberObject>(u"Kestrum.Jabber.JabberObject");
  kapi::Check(first->put_JID(MakeJID("a@b/x").Get()));
  kapi::Check(second->put_JID(MakeJID("a@b/y").Get()));
  kapi::Check(list->Add(first.Get()));
  kapi::Check(list->Add(second.Get()));
  kapi::Check(list->Add(first.Get()));
  ComPtr<IJabberObject> found;
  kapi::Check(list->Find(MakeJID("A@B").Get(), found.Out()));
  EXPECT_EQ(found.Get(), first.Get());
  kapi::Check(list->Remove(first.Get()));  // the first occurrence only
  kapi::Check(list->Find(MakeJID("a@b").Get(), found.Out()));
  EXPECT_EQ(found.Get(), first.Get());
  kapi::Check(list->Delete(1));
  kapi::Check(list->Find(MakeJID("a@b").Get(), found.Out()));
  EXPECT_EQ(found.Get(), second.Get());
  EXPECT_TRUE(FAILED(list->Delete(1)));
  // A member without a JID makes Find fail.
  kapi::Check(list->Add(Create<IJabberObject>(u"Kestrum.Jabber.JabberObject").Get()));
  EXPECT_TRUE(FAILED(list->Find(MakeJID("a@b").Get(), found.Out())));
}

TEST(Component, JabberObjectAssignToCopiesHandlersAsDummies) {
  auto source = Create<IJabberObject>(u"Kestrum.Jabber.JabberObject");
  auto dest = Create<IJabberObject>(u"Kestrum.Jabber.JabberObject");
  kapi::Check(source->put_JID(MakeJID("svc.server").Get()));
  BStr name(u"Service");
  kapi::Check(source->put_Name(name.Get()));
  kapi::Check(source->put_ObType(otService));
  auto client = Create<IStanzer>(u"Kestrum.Jabber.Client");  // its roster handler is a real one
  ComPtr<INSHandler> handler;
  kapi::Check(client->get_NSHandlers(0, handler.Out()));
  kapi::Check(source->RegisterNSHandler(handler.Get()));
  // Without a JID object on the destination, nothing can be copied.
  EXPECT_TRUE(FAILED(source->AssignTo(dest.Get())));
  auto destJID = MakeJID("old@place");
  kapi::Check(dest->put_JID(destJID.Get()));
  kapi::Check(source->AssignTo(dest.Get()));
  EXPECT_EQ(Str(destJID.Get(), &IJID::ToString), "svc.server");  // the same JID object, re-parsed
  EXPECT_EQ(Str(dest.Get(), &IJabberObject::get_Name), "Service");
  ComPtr<INSHandler> copied;
  kapi::Check(dest->get_NSHandlers(0, copied.Out()));
  EXPECT_NE(copied.Get(), handler.Get());
  EXPECT_EQ(Str(copied.Get(), &INSHandler::get_NameSpace), "jabber:iq:roster");
}

}  // namespace
}  // namespace enginetest
