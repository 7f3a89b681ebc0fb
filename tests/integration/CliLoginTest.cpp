// kestrum-cli against the throwaway ejabberd and Prosody: logins, failures, TLS, proxies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "CliRunner.h"

namespace conntest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class CliEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test_cli_servers";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QCoreApplication> app_;
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new CliEnvironment);

std::string Setting(const char* key) { return ServerSettings().at(key); }
std::string CaFile() { return ServersDir() + "/ca/ca.pem"; }

// A login that runs through to the end, as the connect steps report it.
const std::vector<std::string> kFullLogin = {
    "connect",
    "procedure-start",
    "step-start\tKestrum.Jabber.Auth",
    "step-status\tKestrum.Jabber.Auth\tjcsOK",
    "step-start\tKestrum.Jabber.Services",
    "step-status\tKestrum.Jabber.Services\tjcsOK",
    "step-start\tKestrum.Jabber.Roster",
    "step-status\tKestrum.Jabber.Roster\tjcsOK",
    "procedure-complete",
};

// The connection and procedure lines only, in order.
std::vector<std::string> ProcedureLines(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  for (const auto& line : events)
    if (line == "connect" || line.rfind("procedure-", 0) == 0 || line.rfind("step-", 0) == 0) out.push_back(line);
  return out;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(CliLogin, DigestLoginOnEjabberdRunsEveryStepAndHidesTheDigest) {
  CliRunner cli(
      {"--login", "legacy", "--jid", "alice@localhost/digest", "--port", Setting("EJABBERD_C2S_PORT"), "--trace"},
      "alice-pass");
  cli.CloseInput();
  ASSERT_EQ(cli.Finish(), 0) << cli.Stderr();
  EXPECT_EQ(ProcedureLines(cli.Events()), kFullLogin);
  // ejabberd has no services module: the error answer does not stop the login.
  EXPECT_THAT(cli.Events(), Contains("iq\talice@localhost\terror\tjabber:iq:agents"));
  EXPECT_EQ(cli.Events().back(), "disconnect");
  const auto sent = cli.Sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], R"(<iq id="0" type="get"><query xmlns="jabber:iq:auth"><username>alice</username></query></iq>)");
  EXPECT_EQ(sent[1], R"(<iq id="1" type="set"><query xmlns="jabber:iq:auth"><username>alice</username>)"
                     R"(<digest>********</digest><resource>digest</resource></query></iq>)");
  EXPECT_THAT(sent, Contains(R"(<presence id="4" type="available"/>)"));
  EXPECT_FALSE(AnyContains(cli.Lines(), "alice-pass"));
}

TEST(CliLogin, ProsodyLoginFallsBackToThePlainTextPassword) {
  CliRunner cli({"--login", "legacy", "--jid", "alice@localhost/plain", "--port", Setting("PROSODY_C2S_PORT"),
                 "--trace", "--no-presence"},
                "alice-pass");
  cli.CloseInput();
  ASSERT_EQ(cli.Finish(), 0) << cli.Stderr();
  EXPECT_EQ(ProcedureLines(cli.Events()), kFullLogin);
  // Prosody sends its features on a version-less stream; they are passed over.
  EXPECT_TRUE(AnyContains(cli.Lines(), "stream:features"));
  const auto sent = cli.Sent();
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
  std::ofstream(path) << "alice-pass\nnot this line\n";
  CliRunner cli({"--login", "legacy", "--jid", "alice@localhost/file", "--port", Setting("EJABBERD_C2S_PORT"),
                 "--password-file", path, "--no-presence"},
                "");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 0) << cli.Stderr();
  EXPECT_EQ(ProcedureLines(cli.Events()), kFullLogin);

  // Without any source of a password and no terminal to ask on, it is a usage error.
  CliRunner none({"--login", "legacy", "--jid", "alice@localhost/file", "--port", Setting("EJABBERD_C2S_PORT")}, "");
  none.CloseInput();
  EXPECT_EQ(none.Finish(), 2);
  EXPECT_TRUE(none.Events().empty());
}

struct ServerCase {
  const char* name;
  const char* portKey;
};
void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

class CliOnBothServers : public ::testing::TestWithParam<ServerCase> {};

TEST_P(CliOnBothServers, WrongPasswordStopsAfterTheAuthStatusWithExitThree) {
  CliRunner cli({"--login", "legacy", "--jid", "alice@localhost/wrong", "--port", Setting(GetParam().portKey)},
                "not-the-password");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 3);
  EXPECT_THAT(cli.Events(), ElementsAre("connect", "procedure-start", "step-start\tKestrum.Jabber.Auth",
                                        "step-status\tKestrum.Jabber.Auth\tjcsAuthBadPassword"));
}

INSTANTIATE_TEST_SUITE_P(Servers, CliOnBothServers,
                         ::testing::Values(ServerCase{"ejabberd", "EJABBERD_C2S_PORT"},
                                           ServerCase{"prosody", "PROSODY_C2S_PORT"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TlsCase {
  const char* name;
  const char* portKey;
  bool trustTestCa;
  int exitStatus;
};
void PrintTo(const TlsCase& c, std::ostream* out) { *out << c.name; }

class CliTls : public ::testing::TestWithParam<TlsCase> {};

TEST_P(CliTls, TheTlsPortWorksOnlyWithTheServersAuthorityTrusted) {
  const auto& c = GetParam();
  // A resource of its own: cases run side by side must not replace each other's session.
  std::vector<std::string> args = {
      "--login", "legacy",           "--jid",        std::string("bob@localhost/tls-") + c.name, "--ssl",
      "--port",  Setting(c.portKey), "--no-presence"};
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

TEST(CliLogin, TrustingAnUnrelatedAuthorityStillRefusesTheCertificate) {
  CliRunner cli({"--login", "legacy", "--jid", "bob@localhost/tls", "--ssl", "--port", Setting("EJABBERD_TLS_PORT"),
                 "--ca-file", ServersDir() + "/ca/other-ca.pem"},
                "bob-pass");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 4);
  EXPECT_THAT(cli.Events(), ElementsAre("error\tjcsCommError"));
}

TEST(CliLogin, ACertificateForAnotherNameIsRefusedEvenFromATrustedAuthority) {
  // Prosody also listens on 127.0.0.2, which its certificate does not name.
  CliRunner cli({"--login", "legacy", "--jid", "bob@127.0.0.2/tls", "--ssl", "--port", Setting("PROSODY_TLS_PORT"),
                 "--ca-file", CaFile()},
                "bob-pass");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 4);
  EXPECT_THAT(cli.Events(), ElementsAre("error\tjcsCommError"));
  EXPECT_THAT(cli.Stderr(), HasSubstr("mismatch"));
}

// A port nobody listens on: bound and closed again.
std::string UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return std::to_string(ntohs(address.sin_port));
}

TEST(CliLogin, UnknownHostAndRefusedPortAreConnectionFailures) {
  CliRunner unknown({"--login", "legacy", "--jid", "alice@kestrum..invalid/x"}, "x");
  unknown.CloseInput();
  EXPECT_EQ(unknown.Finish(), 4);
  EXPECT_THAT(unknown.Events(), ElementsAre("error\tjcsCommHostNotFound"));

  CliRunner refused({"--login", "legacy", "--jid", "alice@localhost/x", "--port", UnusedPort()}, "x");
  refused.CloseInput();
  EXPECT_EQ(refused.Finish(), 4);
  EXPECT_THAT(refused.Events(), ElementsAre("error\tjcsCommError"));
  EXPECT_THAT(refused.Stderr(), HasSubstr("refused"));
}

TEST(CliLogin, ASecondLoginWithTheSameResourceEndsTheFirstWithAStreamError) {
  const std::string jid = "bob@localhost/twice" + std::to_string(QCoreApplication::applicationPid());
  CliRunner first({"--login", "legacy", "--jid", jid, "--port", Setting("EJABBERD_C2S_PORT")}, "bob-pass");
  ASSERT_TRUE(first.WaitForLine("procedure-complete")) << first.Stderr();
  CliRunner second({"--login", "legacy", "--jid", jid, "--port", Setting("EJABBERD_C2S_PORT")}, "bob-pass");
  ASSERT_TRUE(second.WaitForLine("procedure-complete")) << second.Stderr();
  EXPECT_EQ(first.Finish(), 4);
  EXPECT_EQ(first.Events().back(), "error\tjcsCommStreamError");
  second.CloseInput();
  EXPECT_EQ(second.Finish(), 0);
}

// A server that opens the stream, takes the first request and then goes away.
class VanishingServer {
 public:
  VanishingServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~VanishingServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  int port = 0;
  std::string received;

 private:
  void Serve() {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    char buffer[4096];
    // The client's stream header, then our own.
    ReadUntil(client, buffer, sizeof buffer, ">");
    const std::string header =
        "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
        "xmlns:stream='http://etherx.jabber.org/streams' id='vanish1' from='localhost'>";
    ::send(client, header.data(), header.size(), MSG_NOSIGNAL);
    // The first request of the login; then the server is gone.
    ReadUntil(client, buffer, sizeof buffer, "</iq>");
    ::close(client);
  }
  void ReadUntil(int fd, char* buffer, std::size_t size, const std::string& end) {
    while (received.find(end) == std::string::npos) {
      const ssize_t got = ::recv(fd, buffer, size, 0);
      if (got <= 0) return;
      received.append(buffer, static_cast<std::size_t>(got));
    }
    received.clear();
  }

  int listener_ = -1;
  std::thread thread_;
};

TEST(CliLogin, AServerThatGoesAwayMidSessionIsAConnectionFailure) {
  VanishingServer server;
  CliRunner cli({"--login", "legacy", "--jid", "alice@localhost/gone", "--port", std::to_string(server.port)},
                "alice-pass");
  EXPECT_EQ(cli.Finish(), 4);
  EXPECT_THAT(cli.Events(),
              ElementsAre("connect", "procedure-start", "step-start\tKestrum.Jabber.Auth", "error\tjcsCommError"));
}

struct ProxyCase {
  const char* name;
  std::string (*url)();
};
void PrintTo(const ProxyCase& c, std::ostream* out) { *out << c.name; }

class CliProxy : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(CliProxy, LoginThroughTheProxy) {
  CliRunner cli({"--login", "legacy", "--jid", std::string("alice@localhost/proxied-") + GetParam().name, "--port",
                 Setting("EJABBERD_C2S_PORT"), "--proxy", GetParam().url(), "--no-presence"},
                "alice-pass");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 0) << cli.Stderr();
  EXPECT_EQ(ProcedureLines(cli.Events()), kFullLogin);
}

std::string Credentials() { return Setting("PROXY_USER") + ":" + Setting("PROXY_PASSWORD") + "@"; }

INSTANTIATE_TEST_SUITE_P(
    Proxies, CliProxy,
    ::testing::Values(ProxyCase{"socks5WithPassword",
                                [] { return "socks5://" + Credentials() + "127.0.0.1:" + Setting("SOCKS5_PORT"); }},
                      ProxyCase{"socks4", [] { return "socks4://127.0.0.1:" + Setting("SOCKS4_PORT"); }},
                      ProxyCase{"httpConnect",
                                [] { return "http://" + Credentials() + "127.0.0.1:" + Setting("HTTP_PROXY_PORT"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliLogin, Socks5WithAWrongProxyPasswordFails) {
  CliRunner cli({"--login", "legacy", "--jid", "alice@localhost/proxied", "--port", Setting("EJABBERD_C2S_PORT"),
                 "--proxy", "socks5://" + Setting("PROXY_USER") + ":wrong@127.0.0.1:" + Setting("SOCKS5_PORT")},
                "alice-pass");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 4);
  EXPECT_THAT(cli.Events(), ElementsAre("error\tjcsCommError"));
}

}  // namespace
}  // namespace conntest
