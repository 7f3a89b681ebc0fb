// kestrum-cli between two accounts on the test ejabberd: what another user may and may not do
// to a client, and what reaches the terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliRunner.h"

namespace conntest {
namespace {


std::function<bool(const std::string&)> Has(const std::vector<std::string>& parts) {
  return [parts](const std::string& line) {
    for (const auto& part : parts)
      if (line.find(part) == std::string::npos) return false;
    return true;
  };
}

TEST(CliTrust, AnotherUserCanNeitherPushARosterNorGoUnansweredNorWriteToTheTerminal) {
  const auto grace = RegisterEjabberdAccount("grace");
  const auto heidi = RegisterEjabberdAccount("heidi");
  const auto graceJid = grace + "@localhost/g";
  const auto heidiJid = heidi + "@localhost/h";
  CliRunner g({"--login", "legacy", "--jid", graceJid, "--port", Port()}, grace + "-pass");
  ASSERT_TRUE(g.WaitForLine("procedure-complete")) << g.Stderr();
  CliRunner h({"--login", "legacy", "--jid", heidiJid, "--port", Port(), "--trace"}, heidi + "-pass");
  ASSERT_TRUE(h.WaitForLine("procedure-complete")) << h.Stderr();

  // A roster push from another user: shown as a query, refused, and the list stays as it was.
  h.Write("raw <iq type='set' to='" + graceJid +
          "' id='evil1'><query xmlns='jabber:iq:roster'><item jid='mallory@localhost' name='Bank'/></query></iq>");
  ASSERT_TRUE(g.WaitForLine("iq\t" + heidiJid + "\tset\tjabber:iq:roster")) << g.Stderr();
  ASSERT_TRUE(h.WaitForLine(Has({"recv", "evil1", "service-unavailable"}))) << h.Stderr();
  // A query nobody serves gets the same answer.
  h.Write("raw <iq type='get' to='" + graceJid + "' id='ask2'><query xmlns='urn:kestrum:test:unknown'/></iq>");
  ASSERT_TRUE(h.WaitForLine(Has({"recv", "ask2", "service-unavailable"}))) << h.Stderr();

  // A terminal control character in a message arrives escaped.
  h.Write("message " + graceJid +
          " red\xc2\x9b"
          "31malert");
  ASSERT_TRUE(g.WaitForLine("message\t" + heidiJid + "\tchat\t\tred\\u009b31malert")) << g.Stderr();

  g.CloseInput();
  EXPECT_EQ(g.Finish(), 0);
  for (const auto& line : g.Lines()) EXPECT_EQ(line.rfind("roster\tmallory", 0), std::string::npos) << line;
  h.CloseInput();
  EXPECT_EQ(h.Finish(), 0);
}

}  // namespace
}  // namespace conntest
