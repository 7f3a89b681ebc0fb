// kestrum-cli's command line, input commands and output lines, without a connection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CliOptions.h"
#include "CliText.h"

namespace cli {
namespace {

using ::testing::HasSubstr;

Options Parse(std::vector<std::string> args) { return ParseOptions(args); }

TEST(CliOptions, PortFollowsTheTlsChoiceUnlessGiven) {
  EXPECT_EQ(Parse({"--jid", "a@b/c"}).port, 5222);
  EXPECT_EQ(Parse({"--jid", "a@b/c", "--ssl"}).port, 5223);
  EXPECT_EQ(Parse({"--ssl", "--port", "7000", "--jid", "a@b/c"}).port, 7000);
}

TEST(CliOptions, EverythingIsRead) {
  const auto o = Parse({"--jid", "a@b/c", "--trace", "--no-presence", "--ssl", "--ca-file", "/x/ca.pem",
                        "--password-file", "/x/pw", "--send", "d@e", "hello there"});
  EXPECT_EQ(o.jid, "a@b/c");
  EXPECT_TRUE(o.trace);
  EXPECT_TRUE(o.noPresence);
  EXPECT_EQ(o.caFile, "/x/ca.pem");
  EXPECT_EQ(o.passwordFile, "/x/pw");
  EXPECT_TRUE(o.sendOne);
  EXPECT_EQ(o.sendTo, "d@e");
  EXPECT_EQ(o.sendText, "hello there");
}

TEST(CliOptions, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},                                      // no JID
      {"--jid"},                               // no value
      {"--jid", "a@b/c", "--port", "0"},       // not a port
      {"--jid", "a@b/c", "--port", "65536"},   // not a port
      {"--jid", "a@b/c", "--port", "12x"},     // not a number
      {"--jid", "a@b/c", "--password", "pw"},  // never on the command line
      {"--jid", "a@b/c", "--frobnicate"},      // unknown
      {"--jid", "a@b/c", "--send", "d@e"},     // text missing
      {"--jid", "a@b/c", "--proxy", "ftp://h:1"},
  };
  for (const auto& args : cases) EXPECT_THROW(Parse(args), UsageError) << ::testing::PrintToString(args);
}

TEST(CliOptions, HelpNeedsNothingElseAndDocumentsTheInterface) {
  EXPECT_TRUE(Parse({"--help"}).help);
  const auto help = HelpText();
  for (const char* word :
       {"--jid", "--port", "--ssl", "--ca-file", "--proxy", "--trace", "--no-presence", "--send", "--password-file",
        "KESTRUM_PASSWORD", "message JID", "presence SHOW", "subscribe JID", "unsubscribed JID", "raw XML", "quit",
        "step-status ID STATUS", "roster JID NAME GROUP", "Exit status"})
    EXPECT_THAT(help, HasSubstr(word));
}

TEST(CliOptions, ProxyUrls) {
  struct Case {
    const char* url;
    ProxyOption::Kind kind;
    const char* host;
    int port;
    const char* user;
    const char* password;
  };
  const Case cases[] = {
      {"socks4://127.0.0.1:1080", ProxyOption::Kind::Socks4, "127.0.0.1", 1080, "", ""},
      {"socks5://kestrum:proxy-pass@localhost:1081", ProxyOption::Kind::Socks5, "localhost", 1081, "kestrum",
       "proxy-pass"},
      {"http://u%40x:p%3Aw@proxy.example:3128/", ProxyOption::Kind::Http, "proxy.example", 3128, "u@x", "p:w"},
      {"socks5://[::1]:9050", ProxyOption::Kind::Socks5, "::1", 9050, "", ""},
  };
  for (const auto& c : cases) {
    const auto p = ParseProxy(c.url);
    EXPECT_EQ(p.kind, c.kind) << c.url;
    EXPECT_EQ(p.host, c.host) << c.url;
    EXPECT_EQ(p.port, c.port) << c.url;
    EXPECT_EQ(p.user, c.user) << c.url;
    EXPECT_EQ(p.password, c.password) << c.url;
  }
  for (const char* bad : {"127.0.0.1:1080", "socks5://host", "socks5://host:", "socks9://h:1", "http://:80"})
    EXPECT_THROW(ParseProxy(bad), UsageError) << bad;
}

TEST(CliCommands, LinesBecomeCommands) {
  struct Case {
    const char* line;
    Command::Kind kind;
    const char* jid;
    const char* show;
    const char* text;
  };
  const Case cases[] = {
      {"message bob@localhost hello  there ", Command::Kind::Message, "bob@localhost", "", "hello  there "},
      {"message bob@localhost", Command::Kind::Message, "bob@localhost", "", ""},
      {"presence away out for lunch", Command::Kind::Presence, "", "away", "out for lunch"},
      {"presence unavailable", Command::Kind::Presence, "", "unavailable", ""},
      {"subscribe a@b", Command::Kind::Subscribe, "a@b", "", ""},
      {"subscribed a@b", Command::Kind::Subscribed, "a@b", "", ""},
      {"unsubscribe a@b", Command::Kind::Unsubscribe, "a@b", "", ""},
      {"unsubscribed a@b\r", Command::Kind::Unsubscribed, "a@b", "", ""},
      {"raw <presence type='probe' to='a@b'/>", Command::Kind::Raw, "", "", "<presence type='probe' to='a@b'/>"},
      {"quit", Command::Kind::Quit, "", "", ""},
  };
  for (const auto& c : cases) {
    const auto commands = ParseCommand(c.line);
    ASSERT_EQ(commands.size(), 1u) << c.line;
    EXPECT_EQ(commands[0].kind, c.kind) << c.line;
    EXPECT_EQ(commands[0].jid, c.jid) << c.line;
    EXPECT_EQ(commands[0].show, c.show) << c.line;
    EXPECT_EQ(commands[0].text, c.text) << c.line;
  }
  EXPECT_TRUE(ParseCommand("").empty());
  EXPECT_TRUE(ParseCommand("   ").empty());
  for (const char* bad : {"presence busy", "presence", "message", "subscribe", "subscribe a@b c@d", "raw", "dance"})
    EXPECT_THROW(ParseCommand(bad), UsageError) << bad;
}

TEST(CliText, FieldsAreEscapedSoEveryEventIsOneLine) {
  EXPECT_EQ(FormatLine({"message", "a@b/c", "chat", "", "line1\nline2\tx\\y\r"}),
            "message\ta@b/c\tchat\t\tline1\\nline2\\tx\\\\y\\r\n");
  EXPECT_EQ(FormatLine({"connect"}), "connect\n");
}

TEST(CliText, WordsOfTheProtocol) {
  EXPECT_EQ(StatusName(jcsOK), "jcsOK");
  EXPECT_EQ(StatusName(jcsAuthBadPassword), "jcsAuthBadPassword");
  EXPECT_EQ(StatusName(jcsCommStreamError), "jcsCommStreamError");
  EXPECT_EQ(ShowWord(stExAway), "xa");
  EXPECT_EQ(SubscriptionWord(subRemove), "remove");
  EXPECT_EQ(PresenceTypeWord(presUnsubscribed), "unsubscribed");
  EXPECT_EQ(MessageTypeWord(mtGroupChat), "groupchat");
  const std::pair<const char*, PresenceChoice> shows[] = {
      {"available", {presAvailable, stNone}},
      {"chat", {presAvailable, stChat}},
      {"away", {presAvailable, stAway}},
      {"xa", {presAvailable, stExAway}},
      {"dnd", {presAvailable, stDND}},
      {"invisible", {presInvisible, stNone}},
      {"unavailable", {presUnavailable, stNone}},
  };
  for (const auto& [word, choice] : shows) {
    const auto parsed = ParseShow(word);
    ASSERT_TRUE(parsed) << word;
    EXPECT_EQ(parsed->type, choice.type) << word;
    EXPECT_EQ(parsed->show, choice.show) << word;
  }
  EXPECT_FALSE(ParseShow("busy"));
}

TEST(CliText, ControlCharactersNeverReachTheTerminal) {
  struct Case {
    std::string text;
    std::string field;       // as a field of standard output
    std::string diagnostic;  // on standard error
  };
  const Case cases[] = {
      {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd", "a\tb\nc\\x0dd"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f", "nul\\x00del\\x7f"},
      // C1 controls as UTF-8 (CSI, NEL), and a lone byte that is no UTF-8 (CSI to 8-bit terminals).
      {"\xc2\x9b"
       "31m \xc2\x85",
       "\\u009b31m \\u0085", "\\u009b31m \\u0085"},
      {"x\x9b"
       "31m",
       "x\\x9b31m", "x\\x9b31m"},
      {"\xe0\x80\x80", "\\xe0\\x80\\x80", "\\xe0\\x80\\x80"},  // overlong: no UTF-8
      // Printable text passes unchanged, whatever its script.
      {"Grüße ☕ 😀 \xc2\xa0", "Grüße ☕ 😀 \xc2\xa0", "Grüße ☕ 😀 \xc2\xa0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeField(c.text), c.field) << ::testing::PrintToString(c.text);
    EXPECT_EQ(EscapeControls(c.text), c.diagnostic) << ::testing::PrintToString(c.text);
  }
  EXPECT_EQ(FormatLine({"message", "a@b\x1b", "chat"}), "message\ta@b\\x1b\tchat\n");
  EXPECT_EQ(DiagnosticLine("bad\x1b[0m reason"), "kestrum-cli: bad\\x1b[0m reason\n");
}

TEST(CliOptions, CaFileOnlyWithTls) {
  // Only the old login on a plain port never meets a certificate.
  EXPECT_THROW(Parse({"--jid", "a@b/c", "--ca-file", "/x/ca.pem", "--login", "legacy"}), UsageError);
  EXPECT_EQ(Parse({"--jid", "a@b/c", "--ca-file", "/x/ca.pem", "--login", "legacy", "--ssl"}).caFile, "/x/ca.pem");
  EXPECT_EQ(Parse({"--jid", "a@b/c", "--ca-file", "/x/ca.pem"}).caFile, "/x/ca.pem");
}

TEST(CliOptions, LoginMethodAndHost) {
  using Login = Options::Login;
  EXPECT_EQ(Parse({"--jid", "a@b/c"}).login, Login::Automatic);
  EXPECT_EQ(Parse({"--jid", "a@b/c", "--login", "legacy"}).login, Login::Legacy);
  EXPECT_EQ(Parse({"--jid", "a@b/c", "--login", "modern"}).login, Login::Modern);
  EXPECT_EQ(Parse({"--jid", "a@b/c", "--login", "auto"}).login, Login::Automatic);
  EXPECT_THROW(Parse({"--jid", "a@b/c", "--login", "sasl"}), UsageError);
  EXPECT_THROW(Parse({"--jid", "a@b/c", "--host", ""}), UsageError);
  EXPECT_EQ(Parse({"--jid", "a@b/c", "--host", "xmpp.example.org"}).host, "xmpp.example.org");
  EXPECT_FALSE(Parse({"--jid", "a@b/c"}).allowPlainInClear);
  EXPECT_TRUE(Parse({"--jid", "a@b/c", "--allow-plain-in-clear"}).allowPlainInClear);
}

TEST(CliOptions, DnsServerIsANumericAddressForTheLookUpOnly) {
  for (const char* good : {"127.0.0.1", "127.0.0.1:5353", "::1", "[::1]:5353", "[fe80::1]"}) {
    SCOPED_TRACE(good);
    EXPECT_EQ(Parse({"--jid", "a@b/c", "--dns-server", good}).dnsServer, good);
  }
  for (const char* bad : {"", "dns.example.org", "dns.example.org:53", "127.0.0.1:0", "127.0.0.1:99999", "[::1",
                          "[::1]5353", "127.0.0.1,10.0.0.1", "127.0.0.1:53:53"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Parse({"--jid", "a@b/c", "--dns-server", bad}), UsageError);
  }
  // Where the server is already named, nothing is looked up.
  for (const std::vector<std::string>& other :
       {std::vector<std::string>{"--host", "h"}, {"--port", "5222"}, {"--ssl"}}) {
    auto args = std::vector<std::string>{"--jid", "a@b/c", "--dns-server", "127.0.0.1:5353"};
    args.insert(args.end(), other.begin(), other.end());
    EXPECT_THROW(Parse(args), UsageError) << other.front();
  }
}

// The files the options name are looked at before anything is connected.
TEST(CliOptions, FilesMustBeReadableRegularFiles) {
  char pattern[] = "/tmp/kestrum-cli-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string file = dir + "/file", fifo = dir + "/fifo";
  std::ofstream(file) << "secret\n";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    std::string path;
    bool usable;
  };
  const Case cases[] = {{file, true}, {dir + "/missing", false}, {dir, false}, {fifo, false}, {"/dev/null", false}};
  for (const auto& c : cases) {
    Options ca;
    ca.ssl = true;
    ca.caFile = c.path;
    Options password;
    password.passwordFile = c.path;
    if (c.usable) {
      EXPECT_NO_THROW(CheckOptionFiles(ca)) << c.path;
      EXPECT_NO_THROW(CheckOptionFiles(password)) << c.path;
    } else {
      EXPECT_THROW(CheckOptionFiles(ca), UsageError) << c.path;
      EXPECT_THROW(CheckOptionFiles(password), UsageError) << c.path;
    }
  }
  EXPECT_NO_THROW(CheckOptionFiles(Options{}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cli
