// kestrum-cli against servers with the security they ship with (STARTTLS required, hashed
// passwords, SASL only), and the automatic login against the legacy-configured ejabberd.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ChatPeer.h"
#include "CliRunner.h"

namespace conntest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Appends the process id, so "host" becomes something like "host12345" and concurrent runs do not
// share resources.
std::string Unique(const std::string& name) { return name + std::to_string(QCoreApplication::applicationPid()); }

struct ServerCase {
  const char* name;
  const char* portKey;
  const char* login;      // --login
  const char* mechanism;  // the strongest the server offers of those we support
};
void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

class CliModernLogin : public ::testing::TestWithParam<ServerCase> {};

// The test waits for a presence line from one of alice's resources before closing stdin, so the
// session is fully up when the client is told to stop.
TEST_P(CliModernLogin, LogsInWithTheStrongestMechanismAndHidesTheExchange) {
  const auto& c = GetParam();
  CliRunner cli({"--login", c.login, "--jid", "alice@localhost/" + Unique(c.name), "--port", ServerSetting(c.portKey),
                 "--ca-file", CaFile(), "--trace"},
                "alice-pass");
  ASSERT_TRUE(cli.WaitForLine([&](const std::string& line) {
    return line.rfind("presence\talice@localhost/", 0) == 0;
  })) << cli.Stderr();
  cli.CloseInput();
  ASSERT_EQ(cli.Finish(), 0) << cli.Stderr();
  EXPECT_EQ(ProcedureLines(cli.Events()), kFullLogin);
  const auto sent = cli.Sent();
  // The SASL payload is masked in the trace; the named mechanism must be the strongest one the
  // case expects.
  EXPECT_THAT(sent, Contains(std::string("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='") + c.mechanism +
                             "'>********</auth>"));
  // A bind request shows that resource binding followed SASL.
  EXPECT_THAT(sent, Contains(HasSubstr("<bind xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\">")));
  // The old login is not used, and the client's SCRAM messages are not in the trace.
  EXPECT_THAT(sent, Not(Contains(HasSubstr("jabber:iq:auth"))));
  EXPECT_THAT(sent, Not(Contains(HasSubstr("biws"))));  // "n,," in base64, the start of every SCRAM first message
}

// As with the legacy login, a wrong password gives exit 3 and the bad-password status of the Auth
// step.
TEST_P(CliModernLogin, AWrongPasswordIsABadPassword) {
  const auto& c = GetParam();
  CliRunner cli(
      {"--login", c.login, "--jid", "alice@localhost/wrong", "--port", ServerSetting(c.portKey), "--ca-file", CaFile()},
      "not-the-password");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 3) << cli.Stderr();
  EXPECT_THAT(cli.Events(), Contains("step-status\tKestrum.Jabber.Auth\tjcsAuthBadPassword"));
}

// The last case shows that the automatic choice uses SASL even on the ejabberd that also offers
// the old login, and picks SCRAM-SHA-256 there.
INSTANTIATE_TEST_SUITE_P(
    Servers, CliModernLogin,
    ::testing::Values(ServerCase{"EjabberdDefault", "EJABBERD_DEFAULT_C2S_PORT", "modern", "SCRAM-SHA-1"},
                      ServerCase{"ProsodyDefault", "PROSODY_DEFAULT_C2S_PORT", "auto", "SCRAM-SHA-1"},
                      // On TLS 1.2 Prosody can bind to tls-unique, and checks the binding.
                      ServerCase{"ProsodyOnTls12BindsTheChannel", "PROSODY_TLS12_C2S_PORT", "auto", "SCRAM-SHA-1-PLUS"},
                      // A server that offers both logins gets the modern one when left to choose.
                      ServerCase{"AutomaticOnLegacyEjabberd", "EJABBERD_C2S_PORT", "auto", "SCRAM-SHA-256"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TrustCase {
  const char* name;
  const char* portKey;
};
void PrintTo(const TrustCase& c, std::ostream* out) { *out << c.name; }

class CliStartTlsTrust : public ::testing::TestWithParam<TrustCase> {};

// With neither --login nor --ca-file, the default login runs without trusting the test authority.
// It must fail before any auth step, leaving only the error event.
TEST_P(CliStartTlsTrust, AnUntrustedCertificateEndsTheLoginBeforeAnyPassword) {
  CliRunner cli({"--jid", "alice@localhost/untrusted", "--port", ServerSetting(GetParam().portKey), "--trace"},
                "alice-pass");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 4);
  EXPECT_THAT(cli.Events(), ElementsAre("error\tjcsCommError"));
  EXPECT_THAT(cli.Stderr(), HasSubstr("certificate"));
}

TEST_P(CliStartTlsTrust, AnotherHostIsCheckedAgainstTheDomain) {
  // 127.0.0.1 serves localhost: the certificate names localhost, which is what counts.
  CliRunner cli({"--jid", "alice@localhost/" + Unique("host"), "--host", "127.0.0.1", "--port",
                 ServerSetting(GetParam().portKey), "--ca-file", CaFile(), "--no-presence"},
                "alice-pass");
  // Completing the login shows the certificate was checked against localhost, the JID's domain,
  // and not against the address connected to.
  ASSERT_TRUE(cli.WaitForLine("procedure-complete")) << cli.Stderr();
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, CliStartTlsTrust,
                         ::testing::Values(TrustCase{"EjabberdDefault", "EJABBERD_DEFAULT_C2S_PORT"},
                                           TrustCase{"ProsodyDefault", "PROSODY_DEFAULT_C2S_PORT"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a nonzero exit and the absence of procedure-complete are required; the test leaves the
// exact failure point open.
TEST(CliModern, TheOldLoginAloneCannotReachADefaultServer) {
  CliRunner cli(
      {"--login", "legacy", "--jid", "alice@localhost/old", "--port", ServerSetting("EJABBERD_DEFAULT_C2S_PORT")},
      "alice-pass");
  cli.CloseInput();
  EXPECT_NE(cli.Finish(), 0);
  EXPECT_THAT(cli.Events(), Not(Contains("procedure-complete")));
}

TEST(CliModern, ASecondLoginWithTheSameResourceEndsTheFirst) {
  const std::string jid = "bob@localhost/" + Unique("twice");
  const std::vector<std::string> args = {"--jid",     jid,     "--port", ServerSetting("EJABBERD_DEFAULT_C2S_PORT"),
                                         "--ca-file", CaFile()};
  CliRunner first(args, "bob-pass");
  ASSERT_TRUE(first.WaitForLine("procedure-complete")) << first.Stderr();
  CliRunner second(args, "bob-pass");
  ASSERT_TRUE(second.WaitForLine("procedure-complete")) << second.Stderr();
  // As in the legacy test, the replaced session ends by itself with exit 4 and a stream error.
  EXPECT_EQ(first.Finish(), 4);
  EXPECT_EQ(first.Events().back(), "error\tjcsCommStreamError");
  second.CloseInput();
  EXPECT_EQ(second.Finish(), 0);
}

TEST(CliModern, ChatBothWaysWithAnIndependentClient) {
  const auto port = ServerSetting("PROSODY_DEFAULT_C2S_PORT");
  CliRunner cli({"--jid", "alice@localhost/" + Unique("chat"), "--port", port, "--ca-file", CaFile()}, "alice-pass");
  ASSERT_TRUE(cli.WaitForLine("procedure-complete")) << cli.Stderr();
  // The peer sends to alice's full JID, built with the same Unique("chat") resource the client
  // logged in with.
  ChatPeer peer("bob@localhost/slix", "bob-pass", port, "alice@localhost/" + Unique("chat"), "hello over STARTTLS");
  ASSERT_TRUE(peer.WaitForLine("ready", 60000)) << peer.Stderr();
  ASSERT_TRUE(cli.WaitForLine("message\tbob@localhost/slix\tchat\t\thello over STARTTLS")) << peer.Stderr();
  cli.Write("message bob@localhost/slix Grüße ✓");
  // The peer reports the sender as a bare JID, while the client shows the peer's full JID.
  ASSERT_TRUE(peer.WaitForLine("got alice@localhost Grüße ✓")) << peer.Stderr();
  // The peer sends the text back with an "echo: " prefix.
  EXPECT_TRUE(cli.WaitForLine("message\tbob@localhost/slix\tchat\t\techo: Grüße ✓"));
  cli.Write("quit");
  EXPECT_EQ(cli.Finish(), 0);
}

}  // namespace
}  // namespace conntest
