// kestrum-cli leaves when told to, even while the server keeps it waiting for the login.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CliRunner.h"

namespace conntest {
namespace {

// Listens and never answers: the system completes the connection, nobody ever speaks.
class SilentServer {
 public:
  SilentServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port = std::to_string(ntohs(address.sin_port));
  }
  ~SilentServer() { ::close(listener_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string port;

 private:
  int listener_ = -1;
};

TEST(CliQuit, QuitWhileTheServerIsSilentEndsTheRun) {
  SilentServer server;
  CliRunner cli({"--login", "legacy", "--jid", "alice@localhost/x", "--port", server.port}, "x");
  cli.Write("quit");
  // Well inside the login's own time limit, so only the quit can have ended it.
  EXPECT_EQ(cli.Finish(10000), 0) << cli.Stderr();
  EXPECT_THAT(cli.Events(), ::testing::ElementsAre("disconnect"));
}

}  // namespace
}  // namespace conntest
