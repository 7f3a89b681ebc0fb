// kestrum-cli leaves when told to, even while the server keeps it waiting for the login.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "support/LoopbackServer.h"

namespace conntest {
namespace {

TEST(CliQuit, QuitWhileTheServerIsSilentEndsTheRun) {
  // Takes the connection and never answers.
  kestrum::test::LoopbackServer server;
  CliRunner cli({"--login", "legacy", "--jid", "alice@localhost/x", "--port", std::to_string(server.Port())}, "x");
  cli.Write("quit");
  // Well inside the login's own time limit, so only the quit can have ended it.
  EXPECT_EQ(cli.Finish(10000), 0) << cli.Stderr();
  EXPECT_THAT(cli.Events(), ::testing::ElementsAre("disconnect"));
}

}  // namespace
}  // namespace conntest
