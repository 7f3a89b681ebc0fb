// kestrum-cli refuses what it cannot use before it connects anywhere: exit status 2, one
// escaped line on standard error, nothing on standard output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include "CliRunner.h"

namespace conntest {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

struct UsageCase {
  const char* name;
  std::vector<std::string> args;  // "DIR" stands for a folder, "FILE" for a readable file
  const char* said;               // part of the diagnostic
};
void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class CliUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, ExitsWithTwoBeforeConnecting) {
  QTemporaryDir dir;
  const auto file = dir.filePath(QStringLiteral("ca.pem")).toStdString();
  std::ofstream(file) << "not looked at\n";
  std::vector<std::string> args;
  for (const auto& arg : GetParam().args)
    args.push_back(arg == "DIR" ? dir.path().toStdString() : arg == "FILE" ? file : arg);
  // Port 9 on loopback: were it to connect at all, the run would end with 4, not 2.
  args.insert(args.end(), {"--port", "9"});
  CliRunner cli(args, "secret");
  cli.CloseInput();
  EXPECT_EQ(cli.Finish(), 2) << cli.Stderr();
  EXPECT_THAT(cli.Lines(), IsEmpty());
  EXPECT_THAT(cli.Stderr(), HasSubstr(GetParam().said));
  // What the user typed comes back escaped too.
  EXPECT_THAT(cli.Stderr(), Not(HasSubstr("\x1b")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    ::testing::Values(
        UsageCase{"TwoAtSigns", {"--jid", "a@b@c/r"}, "--jid needs USER@SERVER/RESOURCE: a@b@c/r"},
        UsageCase{"EmptyResource", {"--jid", "a@b/"}, "--jid needs"},
        UsageCase{
            "ControlCharacterInTheJid", {"--jid", "a@b/r\x1b[31m"}, "--jid needs USER@SERVER/RESOURCE: a@b/r\\x1b[31m"},
        UsageCase{"SendToNoAddress", {"--jid", "a@localhost/r", "--send", "x@@y", "hi"}, "not a JID: x@@y"},
        UsageCase{"CaFileWithoutTls",
                  {"--login", "legacy", "--jid", "a@localhost/r", "--ca-file", "FILE"},
                  "--ca-file needs --ssl or a login that can use STARTTLS"},
        UsageCase{"MissingCaFile", {"--jid", "a@localhost/r", "--ssl", "--ca-file", "/nonexistent/ca.pem"}, "CA file"},
        UsageCase{"CaFileIsAFolder", {"--jid", "a@localhost/r", "--ssl", "--ca-file", "DIR"}, "CA file"},
        UsageCase{"PasswordFileIsAFolder", {"--jid", "a@localhost/r", "--password-file", "DIR"}, "password file"},
        UsageCase{
            "PasswordFileIsADevice", {"--jid", "a@localhost/r", "--password-file", "/dev/zero"}, "password file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace conntest
