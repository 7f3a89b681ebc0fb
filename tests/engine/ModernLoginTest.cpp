// Logging in on a versioned stream, with a scripted server: the choice between SASL and the
// old login, the SASL mechanisms (GNU SASL plays the server's side of SCRAM), the stream
// restart, resource binding and session.
#include <gsasl.h>

#include <stdexcept>

#include "LoopbackConnection.h"

namespace enginetest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The non-ASCII letter checks that SASL and PLAIN carry the password as UTF-8.
constexpr char kPassword[] = "pässword";
// The versioned opening, the only one that lets the client take the SASL path.
constexpr char kServerHeader[] =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "id='s1' from='example.org' version='1.0'>";
// The same opening without version. After it, Automatic uses the old login and Modern sends
// nothing.
constexpr char kVersionlessHeader[] =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "id='s1' from='example.org'>";
// The opening the client sends after SASL success. It has double quotes, version 1.0 and the given
// domain in to.
std::string RestartHeader(const std::string& domain) {
  return R"(<stream:stream to=")" + domain +
         R"(" version="1.0" xmlns="jabber:client" xmlns:stream="http://etherx.jabber.org/streams">)";
}
// The scripted server's opening on a versioned stream.
std::string VersionedHeader(const std::string& id) {
  // The attribute is inserted before the final '>', so it lands inside the start tag.
  auto header = LoopbackServer::Header(id);
  return header.insert(header.size() - 1, " version='1.0'");
}
// The old login's first query. id 0 shows that it is the first iq of the stream.
constexpr char kLegacyFieldsQuery[] =
    R"(<iq id="0" type="get"><query xmlns="jabber:iq:auth"><username>user</username></query></iq>)";

// The SASL block appears only for a non-empty list, and the old auth feature is always offered.
// Features({}) gives only the auth element.
std::string Features(const std::vector<std::string>& mechanisms) {
  std::string text = "<stream:features>";
  if (!mechanisms.empty()) {
    text += "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>";
    for (const auto& name : mechanisms) text += "<mechanism>" + name + "</mechanism>";
    text += "</mechanisms>";
  }
  return text + "<auth xmlns='http://jabber.org/features/iq-auth'/></stream:features>";
}

// The features of the restarted stream: resource binding and a session.
constexpr char kBindFeatures[] =
    "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
    "<session xmlns='urn:ietf:params:xml:ns:xmpp-session'/></stream:features>";

// The text between an element's start and end tag.
std::string Content(const std::string& element) {
  // Takes the text between the first '>' and the last '<'. "<auth x>abc</auth>" gives "abc", while
  // a self-closed "<x/>" has close before open and gives empty.
  const auto open = element.find('>');
  const auto close = element.rfind('<');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  return element.substr(open + 1, close - open - 1);
}

// The server's side of one SASL exchange, by GNU SASL.
class SaslServer {
 public:
  // The callback finds this object through the context hook in order to supply the password. Any
  // start failure throws and so fails the test.
  SaslServer(const char* mechanism, std::string password) : password_(std::move(password)) {
    if (gsasl_init(&context_) != GSASL_OK) throw std::runtime_error("gsasl_init");
    gsasl_callback_hook_set(context_, this);
    gsasl_callback_set(context_, [](Gsasl* context, Gsasl_session* session, Gsasl_property property) {
      auto* self = static_cast<SaslServer*>(gsasl_callback_hook_get(context));
      // GSASL_PASSWORD gets the stored password and GSASL_VALIDATE_SIMPLE is accepted as is; every
      // other property is refused.
      if (property == GSASL_PASSWORD) return gsasl_property_set(session, GSASL_PASSWORD, self->password_.c_str());
      if (property == GSASL_VALIDATE_SIMPLE) return static_cast<int>(GSASL_OK);
      return static_cast<int>(GSASL_NO_CALLBACK);
    });
    if (gsasl_server_start(context_, mechanism, &session_) != GSASL_OK) throw std::runtime_error("server start");
  }
  ~SaslServer() {
    gsasl_finish(session_);
    gsasl_done(context_);
  }
  // The answer to the client's text, and whether the exchange is complete and accepted.
  std::string Step(const std::string& input, int& status) {
    char* output = nullptr;
    // "=" is the SASL empty response, so it is passed to GNU SASL as empty base64. status is
    // GSASL_NEEDS_MORE mid-exchange and GSASL_OK at the end.
    status = gsasl_step64(session_, input == "=" ? "" : input.c_str(), &output);
    // output may stay null; gsasl_free releases what the library allocated.
    std::string text = output ? output : "";
    gsasl_free(output);
    return text;
  }

 private:
  std::string password_;
  Gsasl* context_ = nullptr;
  Gsasl_session* session_ = nullptr;
};

class ModernLogin : public ScriptedConnection {
 protected:
  void SetUp() override {
    ScriptedConnection::SetUp();
    // Every login uses an example.org JID with resource home and the UTF-8 password.
    kapi::Check(client->put_JID(MakeJID("user@example.org/home").Get()));
    auto password = BStr::FromUtf8(kPassword);
    kapi::Check(client->put_Password(password.Get()));
  }
  // allowPlain and weakFlag default to off, so a case must opt in to PLAIN.
  void Configure(JCLoginMethod method, bool allowPlain = false, bool weakFlag = false) {
    auto login = client.As<IJCLoginSupport>();
    kapi::Check(login->put_LoginMethod(method));
    kapi::Check(login->put_AllowPlainInClear(ToVariantBool(allowPlain)));
    kapi::Check(client->put_UseWeakAuthMethods(ToVariantBool(weakFlag)));
  }
  // The server opens the stream with its features; the login starts.
  void Open(const std::string& header, const std::string& features) {
    // Header and features arrive as one chunk before DoConnectProcedure starts the login.
    Receive(header + features);
    kapi::Check(client->DoConnectProcedure());
  }
};

struct ChoiceCase {
  const char* name;
  JCLoginMethod method;
  bool versioned;
  std::vector<std::string> mechanisms;
  bool allowPlain;
  bool weakFlag;
  // name is also the generated test name.
  std::string firstSent;  // empty: nothing sent and the step ends with jcsAuthNoMethods
};
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class LoginChoice : public ModernLogin, public ::testing::WithParamInterface<ChoiceCase> {};

// Only the first text sent is checked: the auth element or the old login's query.
TEST_P(LoginChoice, PicksThePathAndTheStrongestMechanismTheRulesAllow) {
  const auto& c = GetParam();
  Configure(c.method, c.allowPlain, c.weakFlag);
  Open(c.versioned ? kServerHeader : kVersionlessHeader, Features(c.mechanisms));
  const auto sent = TakeSent();
  if (c.firstSent.empty()) {
    EXPECT_THAT(sent, IsEmpty());
    EXPECT_THAT(recorder->events, Contains("StepStatus Kestrum.Jabber.Auth 4"));
  } else {
    ASSERT_FALSE(sent.empty());
    EXPECT_THAT(sent[0], HasSubstr(c.firstSent));
  }
}

// SCRAM-SHA-256 beats SCRAM-SHA-1, which beats PLAIN, whatever order they are listed in. PLAIN
// goes out only with allowPlain and without weakFlag. The recorded sent text has the SASL payload
// masked as ********. On a versionless answer the mechanisms are ignored: Automatic sends the old
// query, and Modern sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginChoice,
    ::testing::Values(
        ChoiceCase{"Sha256BeforeSha1AndPlain",
                   lmAutomatic,
                   true,
                   {"PLAIN", "SCRAM-SHA-1", "SCRAM-SHA-256"},
                   false,
                   false,
                   "mechanism='SCRAM-SHA-256'>********</auth>"},
        ChoiceCase{
            "Sha1BeforePlain", lmModern, true, {"PLAIN", "SCRAM-SHA-1"}, false, false, "mechanism='SCRAM-SHA-1'>"},
        // Channel binding needs TLS; on a plain stream the -PLUS forms are passed over.
        ChoiceCase{"PlusNeverWithoutTls",
                   lmAutomatic,
                   true,
                   {"SCRAM-SHA-256-PLUS", "SCRAM-SHA-1-PLUS", "SCRAM-SHA-256"},
                   false,
                   false,
                   "mechanism='SCRAM-SHA-256'>"},
        ChoiceCase{"OnlyPlusWithoutTlsFails", lmAutomatic, true, {"SCRAM-SHA-256-PLUS"}, false, false, ""},
        ChoiceCase{"PlainInTheClearIsRefused", lmAutomatic, true, {"PLAIN"}, false, false, ""},
        ChoiceCase{"PlainInTheClearWhenAllowed",
                   lmAutomatic,
                   true,
                   {"PLAIN"},
                   true,
                   false,
                   "mechanism='PLAIN'>********</auth>"},
        ChoiceCase{"StrongOnlyExcludesPlainEvenWhenAllowed", lmAutomatic, true, {"PLAIN"}, true, true, ""},
        ChoiceCase{"NoSupportedMechanism", lmAutomatic, true, {"X-OAUTH2", "EXTERNAL"}, false, false, ""},
        ChoiceCase{"AutomaticWithoutSaslUsesTheOldLogin", lmAutomatic, true, {}, false, false, kLegacyFieldsQuery},
        // Prosody sends its features even on a stream without version: they do not count.
        ChoiceCase{
            "VersionlessAnswerUsesTheOldLogin", lmAutomatic, false, {"SCRAM-SHA-1"}, false, false, kLegacyFieldsQuery},
        ChoiceCase{"LegacyIgnoresSasl", lmLegacy, true, {"SCRAM-SHA-1"}, false, false, kLegacyFieldsQuery},
        ChoiceCase{"ModernWithoutSaslFails", lmModern, true, {}, false, false, ""},
        ChoiceCase{"ModernOnAVersionlessAnswerFails", lmModern, false, {"SCRAM-SHA-1"}, false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct SaslEndCase {
  const char* name;
  std::string serverText;
  std::string expected;
};
void PrintTo(const SaslEndCase& c, std::ostream* out) { *out << c.name; }

class SaslEnd : public ModernLogin, public ::testing::WithParamInterface<SaslEndCase> {};

// Each case answers the first auth with one server element and looks for the event it must record.
TEST_P(SaslEnd, EndsTheLoginAsTheServerSays) {
  Configure(lmAutomatic);
  Open(kServerHeader, Features({"SCRAM-SHA-1"}));
  Receive(GetParam().serverText);
  EXPECT_THAT(recorder->events, Contains(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaslEnd,
    ::testing::Values(SaslEndCase{"NotAuthorizedIsABadPassword",
                                  "<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/></failure>",
                                  "StepStatus Kestrum.Jabber.Auth 2"},
                      SaslEndCase{"InvalidMechanismIsNoMethod",
                                  "<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><invalid-mechanism/></failure>",
                                  "StepStatus Kestrum.Jabber.Auth 4"},
                      // A challenge SCRAM cannot read: the server is not followed any further.
                      SaslEndCase{"GarbledChallengeEndsTheStream",
                                  "<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>bm9uc2Vuc2U=</challenge>",
                                  "Error 8"},
                      SaslEndCase{"SuccessWithoutProofEndsTheStream",
                                  "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>", "Error 8"}),
    [](const auto& info) { return std::string(info.param.name); });

// PLAIN needs no server side: success comes at once, then the restart and binding.
class AfterPlain : public ModernLogin {
 protected:
  // The auth sent is discarded. After success the only text sent must be the restart opening for
  // the JID's domain.
  void LogIn() {
    Configure(lmAutomatic, true);
    Open(kServerHeader, Features({"PLAIN"}));
    TakeSent();
    Receive("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    EXPECT_THAT(TakeSent(), ElementsAre(RestartHeader("example.org")));
    // Nothing of the old stream survives: the new one starts with its own header.
    Receive(std::string(kServerHeader) + kBindFeatures);
  }
};

// After the restart the iq ids count on from 0. The JID the server binds, with resource home-4711,
// replaces the client's own, and the session result completes the Auth step with status 0.
TEST_F(AfterPlain, BindsTheResourceTakesTheServersAddressAndOpensTheSession) {
  LogIn();
  EXPECT_THAT(TakeSent(), ElementsAre(R"(<iq id="0" type="set"><bind xmlns="urn:ietf:params:xml:ns:xmpp-bind">)"
                                      R"(<resource>home</resource></bind></iq>)"));
  Receive(
      "<iq type='result' id='0'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
      "<jid>user@example.org/home-4711</jid></bind></iq>");
  EXPECT_THAT(TakeSent(),
              ElementsAre(R"(<iq id="1" type="set"><session xmlns="urn:ietf:params:xml:ns:xmpp-session"/></iq>)"));
  Receive("<iq type='result' id='1'/>");
  EXPECT_THAT(recorder->events, Contains("StepStatus Kestrum.Jabber.Auth 0"));
  ComPtr<IJID> jid;
  kapi::Check(client->get_JID(jid.Out()));
  EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::ToString), "user@example.org/home-4711");
}

TEST_F(AfterPlain, ABindErrorIsABadUsername) {
  LogIn();
  // Discards the bind request, so that any later send would show.
  TakeSent();
  Receive(
      "<iq type='error' id='0'><error type='cancel'><conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
      "</error></iq>");
  // A bind conflict reports Auth step status 1 and leaves a warning that names the condition.
  EXPECT_THAT(recorder->events, Contains("StepStatus Kestrum.Jabber.Auth 1"));
  EXPECT_THAT(TakeWarnings(), Contains(HasSubstr("conflict")));
}

// Over a real socket: the bytes on the wire, unmasked, and GNU SASL as the server.
class ModernLoginOnTheWire : public OnLoopback<ModernLogin> {
 protected:
  // The last element the server received that ends with endTag, once it is there.
  std::string Element(const std::string& startTag, const std::string& endTag) {
    std::string received;
    // Polls until an element that starts with startTag and ends with endTag has arrived. If the
    // wait times out, the checks below return empty.
    Until([&] {
      received = server.Received();
      return received.find(endTag, received.rfind(startTag)) != std::string::npos &&
             received.rfind(startTag) != std::string::npos;
    });
    // rfind takes the newest element, so an earlier one with the same tag is not picked.
    const auto start = received.rfind(startTag);
    if (start == std::string::npos) return {};
    const auto end = received.find(endTag, start);
    return end == std::string::npos ? std::string() : received.substr(start, end + endTag.size() - start);
  }
  void Open(const std::string& features) {
    // The client's opening must carry version, and the answer is versioned too, before the login
    // starts.
    OpenStream("version=\"1.0\"", VersionedHeader("s1") + features);
    kapi::Check(client->DoConnectProcedure());
  }
  // SCRAM up to the server's success; proof replaces the server's last word when given.
  void Scram(const char* mechanism, const std::string& proof = {}) {
    // A fresh server side for each exchange. The first step reads the client-first message and
    // must ask for more; the second checks the client's proof.
    SaslServer sasl(mechanism, kPassword);
    int status = 0;
    const auto serverFirst = sasl.Step(Content(Element("<auth", "</auth>")), status);
    ASSERT_EQ(status, GSASL_NEEDS_MORE);
    server.Send("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" + serverFirst + "</challenge>");
    const auto serverFinal = sasl.Step(Content(Element("<response", "</response>")), status);
    ASSERT_EQ(status, GSASL_OK) << "the client's proof is wrong";
    // A given proof replaces the server's signature, so the client meets a server that cannot
    // prove it knows the password.
    server.Send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" + (proof.empty() ? serverFinal : proof) +
                "</success>");
  }
};

TEST_F(ModernLoginOnTheWire, ScramProvesThePasswordAndTheStreamRestarts) {
  Configure(lmAutomatic);
  Open(Features({"SCRAM-SHA-1", "SCRAM-SHA-256"}));
  Scram("SCRAM-SHA-256");
  // The client's first opening equals RestartHeader("localhost"), so a count of 2 shows that the
  // restart was sent.
  ASSERT_TRUE(Until([&] { return Occurrences(server.Received(), RestartHeader("localhost")) == 2; }));
  // The recorder's received log masks the challenge and success payloads as well.
  EXPECT_THAT(recorder->received, Contains(HasSubstr("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>********")));
  EXPECT_THAT(recorder->received, Contains(HasSubstr("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>********")));
  server.Send(VersionedHeader("s2") +
              "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/></stream:features>");
  ASSERT_TRUE(ServerGot("<resource>home</resource>"));
  // The stream id follows the new header, s2, not the first stream's s1.
  EXPECT_EQ(kapi::ReadUtf8(client.Get(), &IStanzer::get_StreamID), "s2");
  // The password is never on the wire, not even encoded.
  EXPECT_THAT(server.Received(), Not(HasSubstr("cMOkc3N3b3Jk")));
}

TEST_F(ModernLoginOnTheWire, AServerThatCannotProveItKnowsThePasswordIsLeft) {
  Configure(lmAutomatic);
  Open(Features({"SCRAM-SHA-1"}));
  // "v=" with a signature of another password.
  Scram("SCRAM-SHA-1", "dj1ybUY5cHFWOFM3c3VBb1pXamE0ZEpSa0ZzS1E9");
  ASSERT_TRUE(UntilEvent("Error 8"));
  // A single opening means the client left without restarting, and no Auth step status was
  // reported.
  EXPECT_EQ(Occurrences(server.Received(), "<stream:stream"), 1u) << "the stream was restarted";
  EXPECT_THAT(recorder->events, Not(Contains(HasSubstr("StepStatus Kestrum.Jabber.Auth"))));
}

TEST_F(ModernLoginOnTheWire, AutomaticFallsBackWhenTheServerAnswersWithoutVersion) {
  Configure(lmAutomatic);
  kapi::Check(client->Connect());
  // The client opens versioned, but the answer has no version, so Automatic must fall back to the
  // old login's query.
  ASSERT_TRUE(server.WaitFor("version=\"1.0\""));
  server.Send(LoopbackServer::Header("old"));
  ASSERT_TRUE(UntilEvent("Connect"));
  kapi::Check(client->DoConnectProcedure());
  EXPECT_TRUE(ServerGot(kLegacyFieldsQuery));
}

TEST_F(ModernLoginOnTheWire, PlainOnAStreamWithoutTlsNeverSendsThePasswordUnlessAllowed) {
  Configure(lmAutomatic);
  Open(Features({"PLAIN"}));
  // With PLAIN offered alone and not allowed, the Auth step ends with status 4, no auth element
  // goes out, and a warning is logged.
  ASSERT_TRUE(UntilEvent("StepStatus Kestrum.Jabber.Auth 4"));
  EXPECT_THAT(server.Received(), Not(HasSubstr("<auth")));
  EXPECT_THAT(TakeWarnings(), Contains(HasSubstr("in the clear")));
}

TEST_F(ModernLoginOnTheWire, PlainWhenAllowedSendsUserAndPassword) {
  // With allowPlain, the auth element carries the credentials as one base64 payload.
  Configure(lmAutomatic, true);
  Open(Features({"PLAIN"}));
  // base64 of "\0user\0pässword"
  EXPECT_TRUE(
      server.WaitFor("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>AHVzZXIAcMOkc3N3b3Jk</auth>"));
}

}  // namespace
}  // namespace enginetest
