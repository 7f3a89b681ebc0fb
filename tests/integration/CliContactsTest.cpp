// kestrum-cli with other clients on the test ejabberd: subscriptions, roster, presence and
// chat messages with an independent client. Each test uses accounts of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ChatPeer.h"
#include "CliRunner.h"

namespace conntest {
namespace {

using ::testing::Contains;


std::function<bool(const std::string&)> StartsWith(const std::string& prefix) {
  return [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; };
}

TEST(CliContacts, SubscriptionFillsBothRostersAndPresencesArrive) {
  const auto carol = RegisterEjabberdAccount("carol");
  const auto dave = RegisterEjabberdAccount("dave");
  const auto carolJid = carol + "@localhost";
  const auto daveJid = dave + "@localhost";

  auto c = std::make_unique<CliRunner>(
      std::vector<std::string>{"--login", "legacy", "--jid", carolJid + "/c", "--port", Port()}, carol + "-pass");
  ASSERT_TRUE(c->WaitForLine("procedure-complete")) << c->Stderr();
  CliRunner d({"--login", "legacy", "--jid", daveJid + "/d", "--port", Port()}, dave + "-pass");
  ASSERT_TRUE(d.WaitForLine("procedure-complete")) << d.Stderr();

  d.Write("subscribe " + carolJid);
  ASSERT_TRUE(c->WaitForLine("presence\t" + daveJid + "\tsubscribe\tnone\t"));
  c->Write("subscribed " + daveJid);
  // Dave's roster shows the granted subscription, and carol's available presence follows.
  ASSERT_TRUE(d.WaitForLine(StartsWith("roster\t" + carolJid + "\t" + carolJid + "\t\tto\t")));
  ASSERT_TRUE(d.WaitForLine("presence\t" + carolJid + "/c\tavailable\tnone\t"));
  // Carol's roster now holds dave with a "from" subscription.
  ASSERT_TRUE(c->WaitForLine(StartsWith("roster\t" + daveJid + "\t" + daveJid + "\t\tfrom\t")));

  // A presence with show and status reaches the subscriber.
  c->Write("presence away gone\tfishing");
  ASSERT_TRUE(d.WaitForLine("presence\t" + carolJid + "/c\tavailable\taway\tgone\\tfishing"));

  c->Write("quit");
  EXPECT_EQ(c->Finish(), 0);
  EXPECT_TRUE(d.WaitForLine("presence\t" + carolJid + "/c\tunavailable\tnone\t"));

  // At the next login, the roster comes from the server.
  c = std::make_unique<CliRunner>(
      std::vector<std::string>{"--login", "legacy", "--jid", carolJid + "/c2", "--port", Port()}, carol + "-pass");
  ASSERT_TRUE(c->WaitForLine("procedure-complete")) << c->Stderr();
  EXPECT_TRUE(c->WaitForLine(StartsWith("roster\t" + daveJid + "\t" + daveJid + "\t\tfrom\t")));
  c->CloseInput();
  EXPECT_EQ(c->Finish(), 0);
  d.CloseInput();
  EXPECT_EQ(d.Finish(), 0);
}

TEST(CliContacts, SendOptionDeliversOneMessageAndQuits) {
  const std::string resource = "inbox" + std::to_string(QCoreApplication::applicationPid());
  CliRunner bob({"--login", "legacy", "--jid", "bob@localhost/" + resource, "--port", Port(), "--no-presence"},
                "bob-pass");
  ASSERT_TRUE(bob.WaitForLine("procedure-complete")) << bob.Stderr();
  CliRunner alice({"--login", "legacy", "--jid", "alice@localhost/sender", "--port", Port(), "--send",
                   "bob@localhost/" + resource, "two\nlines\tand a tab"},
                  "alice-pass");
  // No input is needed: the one message goes, then the client leaves in order.
  EXPECT_EQ(alice.Finish(), 0) << alice.Stderr();
  EXPECT_EQ(alice.Events().back(), "disconnect");
  EXPECT_TRUE(bob.WaitForLine("message\talice@localhost/sender\tchat\t\ttwo\\nlines\\tand a tab"));
  bob.CloseInput();
  EXPECT_EQ(bob.Finish(), 0);
}

TEST(CliContacts, ChatMessagesBothWaysWithAnIndependentClient) {
  const auto erin = RegisterEjabberdAccount("erin");
  const auto frank = RegisterEjabberdAccount("frank");
  const auto erinJid = erin + "@localhost";
  const auto frankJid = frank + "@localhost";

  CliRunner cli({"--login", "legacy", "--jid", erinJid + "/e", "--port", Port()}, erin + "-pass");
  ASSERT_TRUE(cli.WaitForLine("procedure-complete")) << cli.Stderr();
  ChatPeer peer(frankJid + "/slix", frank + "-pass", Port(), erinJid, "hello from slixmpp");
  ASSERT_TRUE(peer.WaitForLine("ready", 60000)) << peer.Stderr();

  ASSERT_TRUE(cli.WaitForLine("message\t" + frankJid + "/slix\tchat\t\thello from slixmpp")) << peer.Stderr();
  cli.Write("message " + frankJid + "/slix Grüße mit Ümlaut ✓ and a \\ backslash");
  ASSERT_TRUE(peer.WaitForLine("got " + erinJid + " Grüße mit Ümlaut ✓ and a \\ backslash")) << peer.Stderr();
  EXPECT_TRUE(cli.WaitForLine("message\t" + frankJid + "/slix\tchat\t\techo: Grüße mit Ümlaut ✓ and a \\\\ backslash"));

  cli.Write("quit");
  EXPECT_EQ(cli.Finish(), 0);
}

}  // namespace
}  // namespace conntest
