// The registration and profile requests: the query each builds and what each reads back.
#include <gtest/gtest.h>

#include "AccountsFixture.h"
#include "accounts/ProfileRequest.h"
#include "accounts/RegisterRequest.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "plugins/InstanceCreators.h"

namespace kestrum::test {
namespace {

class RequestsTest : public testing::Test {
 protected:
  // Each test starts with a fresh engine from the accounts environment.
  void SetUp() override { AccountsEnvironment::NewEngine(); }

  // Builds the request's XML, then serialises its element to text so tests can look for
  // substrings.
  static QString Built(TInfoQuery& request) {
    kapi::Check(request.BuildXML());
    auto xml = kapi::ReadRef(static_cast<IJabberPacket*>(&request), &IJabberPacket::get_XML);
    return QString::fromStdU16String(kapi::Read(xml.Get(), &IXMLElement::get_XML));
  }
  // Follows the path of an incoming answer: the text is parsed into an element, set as the
  // request's XML, and InterpretXML fills the request's fields from it.
  static void Receive(TInfoQuery& request, const QString& text) {
    auto parser = NewXMLParser();
    kapi::ComPtr<IXMLElement> element;
    kapi::Check(parser->Parse(kapi::ToBStr(text).Get(), element.Out()));
    kapi::Check(request.put_XML(element.Get()));
    kapi::Check(request.InterpretXML());
  }
};

// <, & and > must come out as entities; the expected text stops at &gt;, so the quote characters
// are not checked. No <email> element is built, since no email was set.
TEST_F(RequestsTest, RegistrationSendsNameAndPasswordEscaped) {
  auto request = kapi::Make<TRegisterRequest>();
  request->SetPacketType(pktSet);
  request->SetTo("example.org");
  request->Username = "amy";
  request->Password = "p<&>\"'";
  const QString xml = Built(*request);
  EXPECT_TRUE(xml.contains("type=\"set\"")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("to=\"example.org\"")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<query xmlns=\"jabber:iq:register\"><username>amy</username><password>p&lt;&amp;&gt;"))
      << xml.toStdString();
  EXPECT_FALSE(xml.contains("<email")) << xml.toStdString();
}

// An empty <registered/> element is enough to set Registered.
TEST_F(RequestsTest, RegistrationReadsTheServersForm) {
  auto request = kapi::Make<TRegisterRequest>();
  Receive(*request,
          "<iq type='result' id='r1'><query xmlns='jabber:iq:register'><registered/>"
          "<instructions>Choose a name</instructions><username>amy</username></query></iq>");
  EXPECT_TRUE(request->Registered);
  EXPECT_EQ(request->Instructions, "Choose a name");
}

// Only the set fields are written, in the order NICKNAME, EMAIL, TEL, with the type tags after the
// number and "<3" escaped.
TEST_F(RequestsTest, OwnProfileCarriesOnlyWhatIsFilledIn) {
  auto request = kapi::Make<TProfileRequest>();
  request->SetPacketType(pktSet);
  request->Nickname = "Amy <3";
  request->Email = "amy@mail.example";
  request->HomeVoice = "+1 555";
  const QString xml = Built(*request);
  EXPECT_TRUE(
      xml.contains("<vCard xmlns=\"vcard-temp\"><NICKNAME>Amy &lt;3</NICKNAME><EMAIL>amy@mail.example</EMAIL>"
                   "<TEL>+1 555<HOME/><VOICE/></TEL></vCard>"))
      << xml.toStdString();
}

// The answer puts the type tags before the number and lists work before home; each value still
// lands in the field its tags name. Parts missing from the answer stay empty, e.g. HomeFax and
// Home.Street.
TEST_F(RequestsTest, ProfileReadsNamesNumbersAndAddresses) {
  auto request = kapi::Make<TProfileRequest>();
  Receive(*request,
          "<iq type='result' id='v1'><vCard xmlns='vcard-temp'><FN>Amy B Cee</FN>"
          "<N><FAMILY>Cee</FAMILY><GIVEN>Amy</GIVEN><MIDDLE>B</MIDDLE></N><NICKNAME>amy</NICKNAME>"
          "<ORG><ORGNAME>Org</ORGNAME><ORGUNIT>Unit</ORGUNIT></ORG><EMAIL>a@b</EMAIL>"
          "<TEL><WORK/><FAX/>222</TEL><TEL><HOME/><VOICE/>111</TEL>"
          "<ADR><WORK/><STREET>Work St</STREET><COUNTRY>WL</COUNTRY></ADR>"
          "<ADR><HOME/><LOCALITY>Hometown</LOCALITY></ADR></vCard></iq>");
  EXPECT_EQ(request->FullName, "Amy B Cee");
  EXPECT_EQ(request->Family, "Cee");
  EXPECT_EQ(request->Given, "Amy");
  EXPECT_EQ(request->Middle, "B");
  EXPECT_EQ(request->OrgUnit, "Unit");
  EXPECT_EQ(request->Email, "a@b");
  EXPECT_EQ(request->HomeVoice, "111");
  EXPECT_EQ(request->WorkFax, "222");
  EXPECT_EQ(request->HomeFax, "");
  EXPECT_EQ(request->Work.Street, "Work St");
  EXPECT_EQ(request->Work.Country, "WL");
  EXPECT_EQ(request->Home.Locality, "Hometown");
  EXPECT_EQ(request->Home.Street, "");
}

// Calling OnError directly stands for an error answer: the handler runs once and sees the code and
// text already stored on the request.
TEST_F(RequestsTest, AnErrorAnswerIsToldWithItsCodeAndText) {
  auto request = kapi::Make<TRegisterRequest>();
  int told = 0;
  request->onError = [&](TInfoQuery& answer) {
    ++told;
    EXPECT_EQ(answer.ErrorCode, 409);
    EXPECT_EQ(answer.ErrorText, "Taken");
  };
  kapi::Check(request->OnError(409, kapi::ToBStr(QStringLiteral("Taken")).Get()));
  EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace kestrum::test
