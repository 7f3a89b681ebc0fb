// The scripted loopback server against a plain socket client.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "support/LoopbackServer.h"

namespace kestrum::test {
namespace {

using namespace std::chrono_literals;

class Client {
 public:
  explicit Client(unsigned short port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Connected() const { return connected_; }
  void Send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
  void Close() { ::shutdown(fd_, SHUT_WR); }
  // What one read gives: the text, or "" with the error (0 for the end of the stream).
  std::string Read(int& error) {
    char buffer[256];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    error = got < 0 ? errno : 0;
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
  }

 private:
  int fd_;
  bool connected_ = false;
};

// The text waited for arrives in two reads, the first longer than the text and holding all of
// it but the last character: a wait that searched the first read must look again from there.
TEST(LoopbackServer, FindsTextSplitAcrossReads) {
  LoopbackServer server;
  Client client(server.Port());
  ASSERT_TRUE(client.Connected());
  auto found = std::async(std::launch::async, [&] { return server.WaitFor("needle"); });
  client.Send("xxxxxxxxxxxxneedl");
  ASSERT_TRUE(server.WaitFor("xneedl"));
  std::this_thread::sleep_for(30ms);  // so that the first wait has searched the first read
  client.Send("e");
  EXPECT_TRUE(found.get());
  EXPECT_EQ(server.Received(), "xxxxxxxxxxxxneedle");
}

TEST(LoopbackServer, TakeUntilHandsOutEachOfTheClientsWordsOnce) {
  LoopbackServer server;
  Client client(server.Port());
  client.Send("<one>");
  EXPECT_EQ(server.TakeUntil(">"), "<one>");
  client.Send("<two/>");
  EXPECT_EQ(server.TakeUntil(">"), "<two/>");
  // Everything stays in what was received.
  EXPECT_EQ(server.Received(), "<one><two/>");
}

TEST(LoopbackServer, WaitEndsWhenTheClientLeavesWithoutTheText) {
  LoopbackServer server;
  Client client(server.Port());
  client.Send("abc");
  client.Close();
  EXPECT_FALSE(server.WaitFor("xyz"));
  server.WaitForClose();
  EXPECT_EQ(server.Received(), "abc");
}

TEST(LoopbackServer, AnswersAndEndsTheConnectionAsTold) {
  struct Case {
    const char* name;
    void (LoopbackServer::*end)();
    int error;  // of the client's read after the answer: 0 for the end of the stream
  };
  for (const auto& c : {Case{"drop", &LoopbackServer::Drop, 0}, Case{"reset", &LoopbackServer::Reset, ECONNRESET}}) {
    LoopbackServer server([&](LoopbackServer& peer) {
      peer.WaitFor("hello");
      peer.Send("welcome");
      peer.WaitFor("thanks");
      (peer.*c.end)();
    });
    Client client(server.Port());
    client.Send("hello");
    std::string answer;
    int error = 0;
    while (answer.size() < 7) {
      const auto piece = client.Read(error);
      if (piece.empty()) break;
      answer += piece;
    }
    EXPECT_EQ(answer, "welcome") << c.name;
    client.Send("thanks");
    EXPECT_EQ(client.Read(error), "") << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(LoopbackServer, UnusedPortRefusesConnections) {
  Client client(UnusedLoopbackPort());
  EXPECT_FALSE(client.Connected());
}

}  // namespace
}  // namespace kestrum::test
