// kestrum-cli against the throwaway ejabberd and Prosody: logins, failures, TLS, proxies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fstream>

#include "CliRunner.h"
#include "support/LoopbackServer.h"

namespace conntest {
namespace {

using kestrum::test::LoopbackServer;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Plain substring search over every line; used to show that a password occurs nowhere in the
// output or in the sent trace.
bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// With --trace, Sent() holds the outgoing requests in order. Their ids count up from 0, so the
// first two are the field query and the digest login.
TEST(CliLogin, DigestLoginOnEjabberdRunsEveryStepAndHidesTheDigest) {
  CliRunner cli(
      {"--login", "legacy", "--jid", "alice@localhost/digest", "--port", ServerSetting("EJABBERD_C2S_PORT"), "--trace"},
      "alice-pass");
  // With stdin closed from the start, the client is expected to run the whole login and then exit
  // with status 0.
  cli.CloseInput();
  ASSERT_EQ(cli.Finish(), 0) << cli.Stderr();
  EXPECT_EQ(ProcedureLines(cli.Events()), kFullLogin);
  // ejabberd has no services module: the error answer does not stop the login.
  EXPECT_THAT(cli.Events(), Contains("iq\talice@localhost\terror\tjabber:iq:agents"));
  EXPECT_EQ(cli.Events().back(), "disconnect");
  const auto sent = cli.Sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], R"(<iq id="0" type="get"><query xmlns="jabber:iq:auth"><username>alice</username></query></iq>)");
  // The digest is masked with asterisks in the trace, the same way the plain password is in the
  // Prosody case.
  EXPECT_EQ(sent[1], R"(<iq id="1" type="set"><query xmlns="jabber:iq:auth"><username>alice</username>)"
                     R"(<digest>********</digest><resource>digest</resource></query></iq>)");
  EXPECT_THAT(sent, Contains(R"(<presence id="4" type="available"/>)"));
  // The password must not appear in any captured line, not even in masked form.
  EXPECT_FALSE(AnyContains(cli.Lines(), "alice-pass"));
}

TEST(CliLogin, ProsodyLoginFallsBackToThePlainTextPassword) {
  CliRunner cli({"--login", "legacy", "--jid", "alice@localhost/plain", "--port", ServerSetting("PROSODY_C2S_PORT"),
                 "--trace", "--no-presence"},
                "alice-pass");
  cli.CloseInput();
  ASSERT_EQ(cli.Finish(), 0) << cli.Stderr();
  EXPECT_EQ(ProcedureLines(cli.Events()), kFullLogin);
  // Prosody sends its features on a version-less stream; they are passed over.
  EXPECT_TRUE(AnyContains(cli.Lines(), "stream:features"));
  const auto sent = cli.Sent();
  // Three requests are expected: a field query for the digest method, the same query again for the
  // plain-text method, then the login itself.
  ASSERT_GE(sent.size(), 3u);
  // The digest method asks first, finds no digest field, and the plain-text method takes over.
  const std::string fields =
      R"(<iq id="0" type="get"><query xmlns="jabber:iq:auth"><username>alice</username></query></iq>)";
  EXPECT_EQ(sent[0], fields);
  EXPECT_EQ(sent[1], R"(<iq id="1" type="get"><query xmlns="jabber:iq:auth"><username>alice</username></query></iq>)");
  EXPECT_EQ(sent[2], R"(<iq id="2" type="set"><query xmlns="jabber:iq:auth"><username>alice</username>)"
                     R"(<password>********</password><resource>plain</resource></query></iq>)");
  EXPECT_FALSE(AnyContains(sent, "<digest>"));
  EXPECT_FALSE(AnyContains(cli.Lines(), "alice-pass"));
}

TEST(CliLogin, PasswordFromTheFirstLineOfAFile) {
  QTemporaryDir dir;
  const auto path = dir.filePath(QStringLiteral("password")).toStdString();
  // Only the first line is the password; the second line is there to show that later lines are
  // ignored.
  std::ofstream(path) << "alice-pass\nnot this line\n";
  CliRunner cli({"--login", "legacy", "--jid", "alice@localhost/file", "--port", ServerSetting("EJABBERD_C2S_PORT"),
                 "--password-file", path, "--no-presence"},
                "");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 0) << cli.Stderr();
  EXPECT_EQ(ProcedureLines(cli.Events()), kFullLogin);

  // Without any source of a password and no terminal to ask on, it is a usage error.
  CliRunner none({"--login", "legacy", "--jid", "alice@localhost/file", "--port", ServerSetting("EJABBERD_C2S_PORT")},
                 "");
  none.CloseInput();
  // Exit 2 is the usage error; the empty event list shows that no connection was even attempted.
  EXPECT_EQ(none.Finish(), 2);
  EXPECT_TRUE(none.Events().empty());
}

struct ServerCase {
  const char* name;
  const char* portKey;
};
// PrintTo makes gtest show just the case name in messages instead of the struct's raw bytes.
void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

class CliOnBothServers : public ::testing::TestWithParam<ServerCase> {};

// The events stop at the bad-password status, with no later step and no error line; exit 3 is the
// authentication failure, unlike 4 for connection failures.
TEST_P(CliOnBothServers, WrongPasswordStopsAfterTheAuthStatusWithExitThree) {
  CliRunner cli({"--login", "legacy", "--jid", "alice@localhost/wrong", "--port", ServerSetting(GetParam().portKey)},
                "not-the-password");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 3);
  EXPECT_THAT(cli.Events(), ElementsAre("connect", "procedure-start", "step-start\tKestrum.Jabber.Auth",
                                        "step-status\tKestrum.Jabber.Auth\tjcsAuthBadPassword"));
}

// The name generator gives instances names such as .../ejabberd and .../prosody.
INSTANTIATE_TEST_SUITE_P(Servers, CliOnBothServers,
                         ::testing::Values(ServerCase{"ejabberd", "EJABBERD_C2S_PORT"},
                                           ServerCase{"prosody", "PROSODY_C2S_PORT"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TlsCase {
  const char* name;
  const char* portKey;
  // Whether --ca-file with the test authority is passed; exitStatus is the expected exit code.
  bool trustTestCa;
  int exitStatus;
};
void PrintTo(const TlsCase& c, std::ostream* out) { *out << c.name; }

class CliTls : public ::testing::TestWithParam<TlsCase> {};

TEST_P(CliTls, TheTlsPortWorksOnlyWithTheServersAuthorityTrusted) {
  const auto& c = GetParam();
  // A resource of its own: cases run side by side must not replace each other's session.
  std::vector<std::string> args = {"--login",
                                   "legacy",
                                   "--jid",
                                   std::string("bob@localhost/tls-") + c.name,
                                   "--ssl",
                                   "--port",
                                   ServerSetting(c.portKey),
                                   "--no-presence"};
  if (c.trustTestCa) {
    args.push_back("--ca-file");
    args.push_back(CaFile());
  }
  CliRunner cli(args, "bob-pass");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), c.exitStatus) << cli.Stderr();
  if (c.trustTestCa) {
    EXPECT_EQ(ProcedureLines(cli.Events()), kFullLogin);
  } else {
    // Without trust there is no connect event at all, only the error line, and the exit is 4 like
    // any other connection failure.
    EXPECT_THAT(cli.Events(), ElementsAre("error\tjcsCommError"));
    // The reason is readable, not just a status.
    EXPECT_THAT(cli.Stderr(), HasSubstr("not trusted"));
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, CliTls,
                         ::testing::Values(TlsCase{"ejabberdTrusted", "EJABBERD_TLS_PORT", true, 0},
                                           TlsCase{"prosodyTrusted", "PROSODY_TLS_PORT", true, 0},
                                           TlsCase{"ejabberdUntrusted", "EJABBERD_TLS_PORT", false, 4},
                                           TlsCase{"prosodyUntrusted", "PROSODY_TLS_PORT", false, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A CA file that did not issue the server's certificate gives the same result as no CA file: exit
// 4 and a single error event.
TEST(CliLogin, TrustingAnUnrelatedAuthorityStillRefusesTheCertificate) {
  CliRunner cli({"--login", "legacy", "--jid", "bob@localhost/tls", "--ssl", "--port",
                 ServerSetting("EJABBERD_TLS_PORT"), "--ca-file", ServersDir() + "/ca/other-ca.pem"},
                "bob-pass");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 4);
  EXPECT_THAT(cli.Events(), ElementsAre("error\tjcsCommError"));
}

TEST(CliLogin, ACertificateForAnotherNameIsRefusedEvenFromATrustedAuthority) {
  // Prosody also listens on 127.0.0.2, which its certificate does not name.
  CliRunner cli({"--login", "legacy", "--jid", "bob@127.0.0.2/tls", "--ssl", "--port",
                 ServerSetting("PROSODY_TLS_PORT"), "--ca-file", CaFile()},
                "bob-pass");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 4);
  EXPECT_THAT(cli.Events(), ElementsAre("error\tjcsCommError"));
  // Stderr must name the cause: the certificate is valid but for another host.
  EXPECT_THAT(cli.Stderr(), HasSubstr("mismatch"));
}

// The empty label and the reserved .invalid domain keep this name from resolving, which is why it
// reports host-not-found and not the generic comm error.
TEST(CliLogin, UnknownHostAndRefusedPortAreConnectionFailures) {
  CliRunner unknown({"--login", "legacy", "--jid", "alice@kestrum..invalid/x"}, "x");
  unknown.CloseInput();
  EXPECT_EQ(unknown.Finish(), 4);
  EXPECT_THAT(unknown.Events(), ElementsAre("error\tjcsCommHostNotFound"));

  // UnusedLoopbackPort yields a port with no listener, so the connection is refused, and stderr
  // must say so.
  CliRunner refused({"--login", "legacy", "--jid", "alice@localhost/x", "--port",
                     std::to_string(kestrum::test::UnusedLoopbackPort())},
                    "x");
  refused.CloseInput();
  EXPECT_EQ(refused.Finish(), 4);
  EXPECT_THAT(refused.Events(), ElementsAre("error\tjcsCommError"));
  EXPECT_THAT(refused.Stderr(), HasSubstr("refused"));
}

TEST(CliLogin, ASecondLoginWithTheSameResourceEndsTheFirstWithAStreamError) {
  // The process id in the resource keeps parallel runs of the suite off each other's sessions.
  const std::string jid = "bob@localhost/twice" + std::to_string(QCoreApplication::applicationPid());
  CliRunner first({"--login", "legacy", "--jid", jid, "--port", ServerSetting("EJABBERD_C2S_PORT")}, "bob-pass");
  ASSERT_TRUE(first.WaitForLine("procedure-complete")) << first.Stderr();
  CliRunner second({"--login", "legacy", "--jid", jid, "--port", ServerSetting("EJABBERD_C2S_PORT")}, "bob-pass");
  ASSERT_TRUE(second.WaitForLine("procedure-complete")) << second.Stderr();
  // The first client never gets quit or a closed stdin; it ends by itself when the server drops
  // it, with a stream error as its last event.
  EXPECT_EQ(first.Finish(), 4);
  EXPECT_EQ(first.Events().back(), "error\tjcsCommStreamError");
  second.CloseInput();
  EXPECT_EQ(second.Finish(), 0);
}

TEST(CliLogin, AServerThatGoesAwayMidSessionIsAConnectionFailure) {
  // A server that opens the stream, takes the first request and then goes away.
  LoopbackServer server([](LoopbackServer& peer) {
    // The client's stream header, then our own.
    peer.TakeUntil(">");
    peer.Send(LoopbackServer::Header("vanish1"));
    // The first request of the login.
    peer.TakeUntil("</iq>");
  });
  // No CloseInput is needed here, because the server's departure alone has to end the client.
  CliRunner cli({"--login", "legacy", "--jid", "alice@localhost/gone", "--port", std::to_string(server.Port())},
                "alice-pass");
  EXPECT_EQ(cli.Finish(), 4);
  // The server vanishes during the Auth step, so the events end right after that step starts, with
  // the generic comm error.
  EXPECT_THAT(cli.Events(),
              ElementsAre("connect", "procedure-start", "step-start\tKestrum.Jabber.Auth", "error\tjcsCommError"));
}

struct ProxyCase {
  const char* name;
  // A function rather than a string, so the proxy settings are read when the test runs and not
  // when the cases are built.
  std::string (*url)();
};
void PrintTo(const ProxyCase& c, std::ostream* out) { *out << c.name; }

class CliProxy : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(CliProxy, LoginThroughTheProxy) {
  CliRunner cli({"--login", "legacy", "--jid", std::string("alice@localhost/proxied-") + GetParam().name, "--port",
                 ServerSetting("EJABBERD_C2S_PORT"), "--proxy", GetParam().url(), "--no-presence"},
                "alice-pass");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 0) << cli.Stderr();
  EXPECT_EQ(ProcedureLines(cli.Events()), kFullLogin);
}

// The "user:password@" part of a proxy URL, taken from the server settings.
std::string Credentials() { return ServerSetting("PROXY_USER") + ":" + ServerSetting("PROXY_PASSWORD") + "@"; }

INSTANTIATE_TEST_SUITE_P(
    Proxies, CliProxy,
    ::testing::Values(
        ProxyCase{"socks5WithPassword",
                  [] { return "socks5://" + Credentials() + "127.0.0.1:" + ServerSetting("SOCKS5_PORT"); }},
        ProxyCase{"socks4", [] { return "socks4://127.0.0.1:" + ServerSetting("SOCKS4_PORT"); }},
        ProxyCase{"httpConnect",
                  [] { return "http://" + Credentials() + "127.0.0.1:" + ServerSetting("HTTP_PROXY_PORT"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the proxy password is wrong; this surfaces as a connection error with exit 4, not as a
// bad-password status.
TEST(CliLogin, Socks5WithAWrongProxyPasswordFails) {
  CliRunner cli(
      {"--login", "legacy", "--jid", "alice@localhost/proxied", "--port", ServerSetting("EJABBERD_C2S_PORT"), "--proxy",
       "socks5://" + ServerSetting("PROXY_USER") + ":wrong@127.0.0.1:" + ServerSetting("SOCKS5_PORT")},
      "alice-pass");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 4);
  EXPECT_THAT(cli.Events(), ElementsAre("error\tjcsCommError"));
}

}  // namespace
}  // namespace conntest
