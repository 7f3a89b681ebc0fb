// kestrum-cli without --host finds the server through the domain's SRV records, which a DNS
// server on loopback serves: the records' order, the next target when one refuses, and the
// records for TLS from the first byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "CliRunner.h"
#include "LocalDns.h"

namespace conntest {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

const std::string kXmpp = "_xmpp-client._tcp.localhost";
const std::string kXmpps = "_xmpps-client._tcp.localhost";

std::uint16_t Port(const char* key) { return static_cast<std::uint16_t>(std::stoi(ServerSetting(key))); }

// Logs in as alice@localhost with the records served; returns what kestrum-cli sent.
std::vector<std::string> LogInThrough(const std::vector<SrvEntry>& records, const std::string& resource) {
  LocalDns dns(records, "localhost");
  EXPECT_FALSE(dns.Address().empty()) << dns.Log();
  if (dns.Address().empty()) return {};
  CliRunner cli({"--jid", "alice@localhost/" + resource + std::to_string(QCoreApplication::applicationPid()),
                 "--dns-server", dns.Address(), "--ca-file", CaFile(), "--trace"},
                "alice-pass");
  EXPECT_TRUE(cli.WaitForLine([](const std::string& line) { return line.rfind("presence\talice@localhost/", 0) == 0; }))
      << cli.Stderr() << dns.Log();
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 0) << cli.Stderr();
  EXPECT_EQ(ProcedureLines(cli.Events()), kFullLogin);
  return cli.Sent();
}

TEST(CliSrv, TheLowestPriorityIsTriedFirst) {
  ListeningTrap later;
  ASSERT_NE(later.Port(), 0);
  // Listed in the wrong order on purpose: the priority decides, not the order of the answer.
  const auto sent = LogInThrough(
      {{kXmpp, "127.0.0.1", later.Port(), 20, 0}, {kXmpp, "localhost", Port("EJABBERD_DEFAULT_C2S_PORT"), 10, 0}},
      "first");
  EXPECT_THAT(sent, Contains(HasSubstr("<bind ")));
  EXPECT_FALSE(later.WasContacted()) << "the priority 20 target was tried first";
}

TEST(CliSrv, ARefusingTargetIsFollowedByTheNext) {
  const std::uint16_t closed = ClosedPort();
  ASSERT_NE(closed, 0);
  const auto sent = LogInThrough(
      {{kXmpp, "127.0.0.1", closed, 10, 0}, {kXmpp, "localhost", Port("EJABBERD_DEFAULT_C2S_PORT"), 20, 0}}, "next");
  EXPECT_THAT(sent, Contains(HasSubstr("<bind ")));
}

TEST(CliSrv, DirectTlsRecordsComeBeforeThePlainOnes) {
  ListeningTrap plain;
  ASSERT_NE(plain.Port(), 0);
  const auto sent = LogInThrough(
      {{kXmpps, "localhost", Port("EJABBERD_DEFAULT_TLS_PORT"), 50, 0}, {kXmpp, "127.0.0.1", plain.Port(), 0, 0}},
      "direct");
  // Though the plain record's priority is the better number, the TLS port is tried first.
  EXPECT_THAT(sent, Contains(HasSubstr("<bind ")));
  EXPECT_FALSE(plain.WasContacted());
}

TEST(CliSrv, AnUnusableDnsServerIsAUsageError) {
  CliRunner cli({"--jid", "alice@localhost/x", "--dns-server", "dns.example.org"}, "alice-pass");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 2) << cli.Stderr();
}

}  // namespace
}  // namespace conntest
