#include "net/ProxyHandshake.h"

#include <gtest/gtest.h>

#include "net/ByteStream.h"
#include "net/TransportError.h"

using namespace stanzer::net;
using namespace std::string_literals;

namespace {

// Records what the handshake writes and plays back the proxy's answer; reading past the
// answer is the proxy closing the connection.
class ScriptedProxy final : public ByteStream {
 public:
  explicit ScriptedProxy(std::string answer) : answer_(std::move(answer)) {}
  void Write(std::string_view bytes) override { written_ += bytes; }
  void ReadExact(char* buffer, std::size_t size) override {
    if (answer_.size() - read_ < size) throw TransportError(TransportFailure::Closed, "proxy closed");
    answer_.copy(buffer, size, read_);
    read_ += size;
  }
  const std::string& written() const { return written_; }
  std::size_t unread() const { return answer_.size() - read_; }

 private:
  std::string answer_;
  std::size_t read_ = 0;
  std::string written_;
};

std::string ErrorText(const std::function<void()>& handshake) {
  try {
    handshake();
  } catch (const TransportError& error) {
    EXPECT_EQ(error.failure(), TransportFailure::Error);
    return error.what();
  }
  ADD_FAILURE() << "the handshake did not fail";
  return {};
}

const std::array<unsigned char, 4> kLoopback = {127, 0, 0, 1};

TEST(Socks4, SendsAddressPortAndUserIdAndAcceptsGrant) {
  ScriptedProxy proxy("\x00\x5a\x00\x00\x00\x00\x00\x00"s);
  Socks4Connect(proxy, kLoopback, 5222, "alice");
  EXPECT_EQ(proxy.written(), "\x04\x01\x14\x66\x7f\x00\x00\x01"s + "alice" + "\0"s);
  EXPECT_EQ(proxy.unread(), 0u);
}

TEST(Socks4, RefusalCarriesTheReason) {
  ScriptedProxy proxy("\x00\x5b\x00\x00\x00\x00\x00\x00"s);
  EXPECT_NE(ErrorText([&] { Socks4Connect(proxy, kLoopback, 5222, ""); }).find("rejected"), std::string::npos);
}

TEST(Socks5, WithoutCredentialsOffersNoAuthenticationAndSendsTheName) {
  ScriptedProxy proxy("\x05\x00"s + "\x05\x00\x00\x01\x7f\x00\x00\x01\x14\x66"s);
  Socks5Connect(proxy, "jabber.org", 5222, "", "");
  EXPECT_EQ(proxy.written(), "\x05\x01\x00"s + "\x05\x01\x00\x03\x0a"s + "jabber.org" + "\x14\x66"s);
  EXPECT_EQ(proxy.unread(), 0u);
}

TEST(Socks5, WithCredentialsLogsInFirst) {
  ScriptedProxy proxy("\x05\x02"s + "\x01\x00"s + "\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00"s);
  Socks5Connect(proxy, "127.0.0.1", 5223, "kestrum", "secret");
  EXPECT_EQ(proxy.written(),
            "\x05\x02\x00\x02"s + "\x01\x07kestrum\x06secret"s + "\x05\x01\x00\x01\x7f\x00\x00\x01\x14\x67"s);
}

// The bound address of the answer comes in three shapes; all of it must be consumed, or the
// first bytes of the server's stream would be eaten by the next read.
TEST(Socks5, ConsumesEveryShapeOfBoundAddress) {
  for (const std::string& bound :
       {"\x01\x01\x02\x03\x04\x00\x50"s, "\x03\x05proxy\x00\x50"s, "\x04"s + std::string(16, '\x01') + "\x00\x50"s}) {
    ScriptedProxy proxy("\x05\x00"s + "\x05\x00\x00"s + bound);
    Socks5Connect(proxy, "::1", 5222, "", "");
    EXPECT_EQ(proxy.unread(), 0u);
    EXPECT_EQ(proxy.written().substr(3, 4), "\x05\x01\x00\x04"s);
  }
}

TEST(Socks5, FailuresCarryReadableReasons) {
  struct Case {
    std::string answer;
    std::string user, password;
    std::string expected;
  };
  const Case cases[] = {
      {"\x05\x02"s + "\x01\x01"s, "kestrum", "wrong", "refused the user name or password"},
      {"\x05\xff"s, "kestrum", "pw", "accepts neither"},
      {"\x05\xff"s, "", "", "requires authentication"},
      {"\x05\x02"s, "", "", "none is set"},
      {"\x05\x00"s + "\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00"s, "", "", "connection refused"},
      {"\x05\x00"s + "\x05\x04\x00\x01\x00\x00\x00\x00\x00\x00"s, "", "", "host unreachable"},
      {"\x04\x5a"s, "", "", "does not answer as a SOCKS 5 proxy"},
  };
  for (const Case& c : cases) {
    ScriptedProxy proxy(c.answer);
    const std::string text = ErrorText([&] { Socks5Connect(proxy, "localhost", 5222, c.user, c.password); });
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

TEST(HttpConnect, SendsConnectWithBasicCredentials) {
  ScriptedProxy proxy("HTTP/1.1 200 Connection established\r\nVia: test\r\n\r\n<stream"s);
  HttpConnect(proxy, "localhost", 5222, "kestrum", "proxy-pass");
  EXPECT_EQ(proxy.written(),
            "CONNECT localhost:5222 HTTP/1.1\r\nHost: localhost:5222\r\n"
            "Proxy-Authorization: Basic a2VzdHJ1bTpwcm94eS1wYXNz\r\n\r\n");
  // The tunnelled stream's first bytes stay for the reader.
  EXPECT_EQ(proxy.unread(), 7u);
}

TEST(HttpConnect, BracketsIpv6AndSendsNoCredentialsWhenNoneAreSet) {
  ScriptedProxy proxy("HTTP/1.0 200 OK\r\n\r\n"s);
  HttpConnect(proxy, "::1", 5223, "", "");
  EXPECT_EQ(proxy.written(), "CONNECT [::1]:5223 HTTP/1.1\r\nHost: [::1]:5223\r\n\r\n");
}

TEST(HttpConnect, RefusalsCarryReadableReasons) {
  struct Case {
    std::string answer;
    std::string user;
    std::string expected;
  };
  const Case cases[] = {
      {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", "", "requires authentication"},
      {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", "kestrum", "refused the user name or password"},
      {"HTTP/1.1 403 Forbidden\r\n\r\n", "", "403 Forbidden"},
      {"SSH-2.0-OpenSSH\r\n\r\n", "", "does not answer as an HTTP proxy"},
  };
  for (const Case& c : cases) {
    ScriptedProxy proxy(c.answer);
    const std::string text =
        ErrorText([&] { HttpConnect(proxy, "localhost", 5222, c.user, c.user.empty() ? "" : "x"); });
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

// A host taken from an account must not be able to add lines to the request.
TEST(HttpConnect, RefusesLineBreaksInTheRequest) {
  ScriptedProxy proxy("HTTP/1.1 200 OK\r\n\r\n");
  ErrorText([&] { HttpConnect(proxy, "evil\r\nX-Injected: 1", 5222, "", ""); });
  EXPECT_EQ(proxy.written(), "");
}

}  // namespace
