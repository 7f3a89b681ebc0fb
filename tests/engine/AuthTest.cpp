// Choosing and falling back between login methods, with a scripted server.
#include "EngineEnvironment.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;

// The exact request the client sends to learn which login fields the server wants; %d takes the
// stanza id.
constexpr char kFieldsQuery[] =
    R"(<iq id="%d" type="get"><query xmlns="jabber:iq:auth"><username>user</username></query></iq>)";

// The 200-byte buffer holds the template plus any int id.
std::string FieldsQuery(int id) {
  char text[200];
  std::snprintf(text, sizeof text, kFieldsQuery, id);
  return text;
}

// The server's answer; fields holds empty elements naming each field the server accepts, such as
// <digest/>.
std::string FieldsAnswer(int id, const std::string& fields) {
  return "<iq type='result' id='" + std::to_string(id) + "'><query xmlns='jabber:iq:auth'>" + fields + "</query></iq>";
}

class Auth : public ScriptedConnection {
 protected:
  void SetUp() override {
    ScriptedConnection::SetUp();
    kapi::Check(client->put_JID(MakeJID("user@example.org/home").Get()));
    auto password = BStr::FromUtf8("pässword");
    kapi::Check(client->put_Password(password.Get()));
  }
  // The flag is set before DoConnectProcedure, because the login methods are chosen once the
  // procedure runs.
  void Start(bool weakFlag = false) {
    kapi::Check(client->put_UseWeakAuthMethods(ToVariantBool(weakFlag)));
    kapi::Check(client->DoConnectProcedure());
  }
};

// Each method is listed as "Name|ID|Strength"; registration order puts Plain Text (strength 0)
// before Digest (strength 10).
TEST_F(Auth, BuiltInMethodsAreRegisteredPlainTextFirst) {
  std::int32_t count = 0;
  kapi::Check(client->get_AuthMethodCount(&count));
  ASSERT_EQ(count, 2);
  std::vector<std::string> methods;
  for (std::int32_t i = 0; i < count; ++i) {
    ComPtr<IJCAuthMethod> method;
    kapi::Check(client->get_AuthMethods(i, method.Out()));
    std::int32_t strength = -1;
    kapi::Check(method->get_Strength(&strength));
    methods.push_back(kapi::ReadUtf8(method.Get(), &IJCAuthMethod::get_Name) + "|" +
                      kapi::ReadUtf8(method.Get(), &IJCAuthMethod::get_ID) + "|" + std::to_string(strength));
  }
  EXPECT_THAT(methods,
              ElementsAre("Plain Text|Kestrum.Jabber.Auth.PlainText|0", "Digest|Kestrum.Jabber.Auth.Digest|10"));
}

// Digest goes first although registered second, since its strength is higher; the fields query
// gets id 0 and the login id 1.
TEST_F(Auth, DigestIsTriedFirstAndSucceeds) {
  Start();
  EXPECT_THAT(TakeSent(), ElementsAre(FieldsQuery(0)));
  Receive(FieldsAnswer(0, "<username/><password/><digest/><resource/>"));
  // In the sent text the digest value appears only as asterisks.
  EXPECT_THAT(TakeSent(), ElementsAre(R"(<iq id="1" type="set"><query xmlns="jabber:iq:auth"><username>user</username>)"
                                      R"(<digest>********</digest><resource>home</resource></query></iq>)"));
  // A result to id 1 ends the step with status 0 and completes the procedure.
  Receive("<iq type='result' id='1'/>");
  EXPECT_THAT(recorder->events, ElementsAre("ProcedureStart", "StepStart Kestrum.Jabber.Auth",
                                            "StepStatus Kestrum.Jabber.Auth 0", "ProcedureComplete"));
}

// With no <digest/> field the digest method gives up, and the plain-text method asks for the
// fields again with id 1 before logging in with id 2.
TEST_F(Auth, WithoutADigestFieldThePlainTextMethodTakesOver) {
  Start();
  Receive(FieldsAnswer(0, "<username/><password/><resource/>"));
  EXPECT_THAT(TakeSent(), ElementsAre(FieldsQuery(0), FieldsQuery(1)));
  Receive(FieldsAnswer(1, "<username/><password/><resource/>"));
  EXPECT_THAT(TakeSent(), ElementsAre(R"(<iq id="2" type="set"><query xmlns="jabber:iq:auth"><username>user</username>)"
                                      R"(<password>********</password><resource>home</resource></query></iq>)"));
  // A 401 error to the login ends the step with status 2, and the procedure does not complete.
  Receive("<iq type='error' id='2'><error code='401'>Unauthorized</error></iq>");
  EXPECT_THAT(recorder->events, ElementsAre("ProcedureStart", "StepStart Kestrum.Jabber.Auth",
                                            "StepStatus Kestrum.Jabber.Auth 2", "InfoQuery "));
}

struct NoMethodCase {
  const char* name;
  bool weakFlag;
  // Also decides how many stanzas the test expects to have been sent: two with a second answer,
  // one without.
  const char* secondAnswer;  // to the plain-text method's query; null when none is sent
};
// Prints the case by its name in test output.
void PrintTo(const NoMethodCase& c, std::ostream* out) { *out << c.name; }

class AuthWithoutMethods : public Auth, public ::testing::WithParamInterface<NoMethodCase> {};

// The first answer has neither a password nor a digest field, so the digest method fails; status 4
// means no method was left to try.
TEST_P(AuthWithoutMethods, EndsWithNoMethods) {
  Start(GetParam().weakFlag);
  Receive(FieldsAnswer(0, "<username/><resource/>"));
  if (GetParam().secondAnswer) Receive(FieldsAnswer(1, GetParam().secondAnswer));
  EXPECT_EQ(TakeSent().size(), GetParam().secondAnswer ? 2u : 1u);
  EXPECT_EQ(recorder->events.back(), "StepStatus Kestrum.Jabber.Auth 4");
}

// The lambda turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, AuthWithoutMethods,
                         ::testing::Values(
                             // With the flag on only methods of some strength qualify: no plain text.
                             NoMethodCase{"StrongOnly", true, nullptr},
                             // The plain-text method needs a password field.
                             NoMethodCase{"NoPasswordField", false, "<username/><resource/>"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An error to the fields query (id 0) gives status 1; events[2] is the first status after
// ProcedureStart and StepStart.
TEST_F(Auth, FieldsErrorIsABadUsername) {
  Start();
  Receive("<iq type='error' id='0'><error code='400'>Bad Request</error></iq>");
  EXPECT_EQ(recorder->events[2], "StepStatus Kestrum.Jabber.Auth 1");
}

// A method of a plugin, stronger than the built-in ones, that the server does not support.
class UnsupportedMethod : public kapi::Object<IJCAuthMethod> {
 public:
  // Counts Authenticate calls, to show the method is not tried a second time.
  int runs = 0;
  HRESULT Authenticate() override {
    ++runs;
    // The result is reported through the callback before returning; std::exchange clears callback_
    // first, so the stored callback is released and a later run would need a new one.
    return std::exchange(callback_, nullptr)->OnComplete(this, jcsAuthNotSupported);
  }
  HRESULT get_Name(BSTR* value) override {
    *value = kapi::AllocBStr(u"Strong");
    return S_OK;
  }
  HRESULT get_ID(BSTR* value) override {
    *value = kapi::AllocBStr(u"Test.Strong");
    return S_OK;
  }
  // 50 is above Digest's 10, which puts this method ahead of both built-in ones.
  HRESULT get_Strength(std::int32_t* value) override {
    *value = 50;
    return S_OK;
  }
  HRESULT get_Callback(IJCAuthMethodCallback** value) override {
    kapi::Return(callback_, value);
    return S_OK;
  }
  HRESULT put_Callback(IJCAuthMethodCallback* value) override {
    callback_ = value;
    return S_OK;
  }

 private:
  ComPtr<IJCAuthMethodCallback> callback_;
};

// Only the digest fields query with id 0 is sent, so the strong method sent nothing and the ids
// restart with the method that follows it.
TEST_F(Auth, TheStrongestRegisteredMethodGoesFirstAndFallsBack) {
  auto strong = kapi::Make<UnsupportedMethod>();
  kapi::Check(client->RegisterAuthMethod(strong.Get()));
  Start();
  EXPECT_EQ(strong->runs, 1);
  // The digest method is next.
  EXPECT_THAT(TakeSent(), ElementsAre(FieldsQuery(0)));
  Receive(FieldsAnswer(0, "<username/><digest/><resource/>"));
  Receive("<iq type='result' id='1'/>");
  EXPECT_EQ(recorder->events.back(), "ProcedureComplete");
  // Still 1 after the procedure completes: a method that answered not-supported is not run again.
  EXPECT_EQ(strong->runs, 1);
}

}  // namespace
}  // namespace enginetest
