/*
 * Tests the free creation functions such as CreateObject, NewJID and NewXMLElement, which create
 * objects through the services set by SetInstanceServices. Unknown IDs throw EInstanceException
 * whether or not services are set. A test factory shows that an object of the wrong kind gives nil
 * where the caller only wants an object, and throws where a creation function must go on to parse.
 * The last two tests load the real XML and engine libraries listed in the build tree's machine
 * hive.
 */
#include <QFile>

#include "PluginTestEnvironment.h"
#include "TestObjects.h"
#include "plugins/InstanceCreators.h"

using namespace kestrum;

namespace {

class InstanceCreatorsTest : public PluginTest {
 protected:
  void TearDown() override {
    // Clears the global services pointer, so no later test creates objects through a services
    // object that this test no longer holds.
    SetInstanceServices(nullptr);
    PluginTest::TearDown();
  }
};

// Returns the message of the EInstanceException that CreateObject throws for the ID, or a marker
// if it throws none.
std::string CreateError(const QString& id) {
  try {
    CreateObject(id);
  } catch (const EInstanceException& e) {
    return e.what();
  }
  return "no EInstanceException";
}

TEST_F(InstanceCreatorsTest, UnknownIDsRaiseCouldNotCreateObject) {
  // Before any services are set, creation fails with the same message rather than crashing.
  EXPECT_EQ(CreateError(QStringLiteral("Kestrum.Jabber.Client")), "Could not create object: Kestrum.Jabber.Client");
  auto services = NewServices();
  SetInstanceServices(services.Get());
  EXPECT_EQ(CreateError(QStringLiteral("Kestrum.Nothing")), "Could not create object: Kestrum.Nothing");
  EXPECT_THROW(NewClient(), EInstanceException);
}

// An object that is not what the caller asks for: nil for most, an error where the creation
// function must go on to parse.
TEST_F(InstanceCreatorsTest, WrongObjectsGiveNilOrRaiseWhereTheyMustBeParsed) {
  auto services = NewServices();
  SetInstanceServices(services.Get());
  kapi::Check(services->RegisterClassFactory(
      kapi::Make<FakeFactory>("fake", std::vector<std::u16string>{u"Kestrum.Jabber.Message", u"Kestrum.Jabber.JID",
                                                                  u"Kestrum.Jabber.SMSNumber"})
          .Get()));
  // The factory answers the ID, so the plain call yields an object even though NewMessage finds it
  // unusable.
  EXPECT_TRUE(CreateObject(QStringLiteral("Kestrum.Jabber.Message")));
  EXPECT_FALSE(NewMessage());
  EXPECT_THROW(NewJID(QStringLiteral("user@host")), EInstanceException);
  EXPECT_THROW(NewSMSNumber(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")), EInstanceException);
}

// The real XML library, loaded the way the program loads it: from the build tree's hive.
TEST_F(InstanceCreatorsTest, RealXMLLibraryFromTheBuildTreeHive) {
  // Points the machine hive at the build tree's file so LoadComponents finds the real libraries;
  // the test's own user hive stays in place.
  setenv("KESTRUM_MACHINE_HIVE", BuildTreeMachineHive().toLocal8Bit().constData(), 1);
  auto services = NewServices();
  services->LoadComponents();
  const auto& list = services->Components();
  const auto xml = std::find_if(list.begin(), list.end(),
                                [](const auto& r) { return r.ID == QLatin1String("KestrumXML.KAPIComponent"); });
  ASSERT_NE(xml, list.end()) << "the build tree's hive does not list KestrumXML";
  ASSERT_EQ(xml->LoadStatus, lsLoaded) << xml->LoadError.toStdString();
  SetInstanceServices(services.Get());

  auto element = NewXMLElement();
  ASSERT_TRUE(element);
  kapi::Check(element->put_Name(kapi::BStr(u"presence").Get()));
  kapi::BStr text;
  kapi::Check(element->get_XML(text.Out()));
  EXPECT_EQ(text.Utf8(), "<presence/>");
  EXPECT_TRUE(NewXMLParser());
  EXPECT_TRUE(CreateObject(QStringLiteral("Kestrum.XML.XMLElementList")).As<IXMLElementList>());
  // ID lookup is case-sensitive: a differently cased name fails like an unknown one.
  EXPECT_EQ(CreateError(QStringLiteral("Kestrum.XML.XMLelement")), "Could not create object: Kestrum.XML.XMLelement");
}

// The engine, loaded the same way, creates its objects through the host; NewJID parses.
TEST_F(InstanceCreatorsTest, RealEngineLibraryFromTheBuildTreeHive) {
  setenv("KESTRUM_MACHINE_HIVE", BuildTreeMachineHive().toLocal8Bit().constData(), 1);
  auto services = NewServices();
  services->LoadComponents();
  const auto& list = services->Components();
  const auto loaded = [&](const char* id) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.ID == id && r.LoadStatus == lsLoaded; });
  };
  std::string why;
  // Collects each component's load error, so a failing assertion shows why a library did not load.
  for (const auto& r : list) why += " " + r.ID.toStdString() + ": " + r.LoadError.toStdString();
  ASSERT_TRUE(loaded("Stanzer.KAPIComponent") && loaded("KestrumXML.KAPIComponent")) << why;
  SetInstanceServices(services.Get());

  auto jid = NewJID(QStringLiteral("romeo@montague.example/orchard"));
  ASSERT_TRUE(jid);
  kapi::BStr text, resource;
  kapi::Check(jid->ToString(text.Out()));
  kapi::Check(jid->get_Resource(resource.Out()));
  EXPECT_EQ(text.Utf8(), "romeo@montague.example/orchard");
  EXPECT_EQ(resource.Utf8(), "orchard");
  for (const char* id : {"Kestrum.Jabber.JabberObject", "Kestrum.Jabber.JabberObjectList",
                         "Kestrum.Jabber.JabberRosterItem", "Kestrum.Jabber.Presence", "Kestrum.Jabber.InfoQuery"})
    EXPECT_TRUE(CreateObject(QString::fromLatin1(id))) << id;
  EXPECT_TRUE(NewMessage());
  EXPECT_TRUE(NewRosterItem());
  EXPECT_TRUE(NewInfoQuery());
}

}  // namespace
