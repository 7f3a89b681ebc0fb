// Time limits, the send queue and the orderly close of a Transport, against scripted peers.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <string>

#include "LoopbackOptions.h"
#include "net/Socket.h"
#include "net/StreamHeader.h"
#include "net/Transport.h"
#include "support/LoopbackServer.h"

using namespace stanzer::net;
using namespace std::chrono_literals;
using kestrum::test::Loopback;
using kestrum::test::LoopbackServer;

namespace {

// The error of action, or an empty failure text when there was none. The future guards
// against a hang, which is the fault these tests look for.
TransportError ErrorOf(const std::function<void()>& action) {
  auto done = std::async(std::launch::async, [&]() -> TransportError {
    try {
      action();
    } catch (const TransportError& error) {
      return error;
    }
    return TransportError(TransportFailure::Error, "");
  });
  if (done.wait_for(20s) != std::future_status::ready) {
    ADD_FAILURE() << "hung";
    std::abort();
  }
  return done.get();
}

struct SilentPhase {
  const char* name;
  ProxyKind proxy;
  bool tls;
  const char* expected;
};

// A peer that accepts and then says nothing, at each step of connecting.
TEST(TransportLimits, EachSilentPhaseTimesOutNamingIt) {
  const SilentPhase phases[] = {
      {"socks5", ProxyKind::Socks5, false, "timed out waiting for the proxy handshake"},
      {"http", ProxyKind::HttpConnect, false, "timed out waiting for the proxy handshake"},
      {"tls", ProxyKind::None, true, "timed out waiting for the TLS handshake"},
      {"header", ProxyKind::None, false, "timed out waiting for the server's stream header"},
  };
  for (const auto& phase : phases) {
    LoopbackServer peer;
    ConnectOptions options = Loopback(peer.Port());
    options.phaseTimeoutMs = 200;
    options.tls.enabled = phase.tls;
    if (phase.proxy != ProxyKind::None) options.proxy = {phase.proxy, "127.0.0.1", peer.Port(), "", ""};
    Transport transport;
    const auto error = ErrorOf([&] {
      transport.Connect(options);
      transport.Send(BuildStreamHeader("localhost"));
      transport.ReadStreamHeader();
    });
    EXPECT_EQ(error.failure(), TransportFailure::TimedOut) << phase.name << ": " << error.what();
    EXPECT_NE(std::string(error.what()).find(phase.expected), std::string::npos) << phase.name << ": " << error.what();
    transport.Close();
  }
}

// A peer that opens the stream and then takes nothing more.
TEST(TransportLimits, TextThePeerDoesNotTakeEndsTheReadLoop) {
  std::promise<void> release;
  LoopbackServer peer([&](LoopbackServer& server) {
    server.Send("<stream:stream id='x'>");
    release.get_future().wait();
  });
  peer.StopReading();
  ConnectOptions options = Loopback(peer.Port());
  options.sendTimeoutMs = 200;
  options.maxSendQueue = 64 << 20;
  Transport transport;
  transport.Connect(options);
  transport.ReadStreamHeader();
  // Far more than the socket buffers hold, so some of it stays queued.
  for (int i = 0; i < 512; ++i) transport.Send(std::string(64 * 1024, 'x'));
  const auto error = ErrorOf([&] { transport.ReadLoop([](std::string) {}); });
  EXPECT_EQ(error.failure(), TransportFailure::TimedOut) << error.what();
  EXPECT_NE(std::string(error.what()).find("to take what was sent"), std::string::npos) << error.what();
  transport.Close();
  release.set_value();
}

TEST(TransportLimits, CloseAfterSendingWritesTheQueueFirst) {
  // More than the socket buffers take at once, so most of it is still queued at the close.
  const std::string bulk(16 << 20, 'b');
  LoopbackServer peer([](LoopbackServer& server) {
    server.Send("<stream:stream id='x'>");
    server.WaitFor("</stream:stream>");
  });
  Transport transport;
  ConnectOptions options = Loopback(peer.Port());
  options.maxSendQueue = 32 << 20;
  transport.Connect(options);
  transport.ReadStreamHeader();
  auto loop = std::async(std::launch::async, [&] { transport.ReadLoop([](std::string) {}); });
  transport.Send(bulk);
  transport.Send("</stream:stream>");
  transport.CloseAfterSending(10000, 0);
  ASSERT_EQ(loop.wait_for(20s), std::future_status::ready);
  loop.get();
  transport.Close();
  ASSERT_TRUE(peer.WaitFor("</stream:stream>"));
  const auto received = peer.Received();
  EXPECT_EQ(received.size(), bulk.size() + 16);
  EXPECT_TRUE(received.ends_with("</stream:stream>"));
}

TEST(TransportLimits, SocketHasKeepAliveOn) {
  LoopbackServer peer;
  EventFd stop;
  Socket socket(stop.fd());
  socket.Connect("127.0.0.1", peer.Port());
  int on = 0, idle = 0;
  socklen_t size = sizeof on;
  ASSERT_EQ(::getsockopt(socket.fd(), SOL_SOCKET, SO_KEEPALIVE, &on, &size), 0);
  size = sizeof idle;
  ASSERT_EQ(::getsockopt(socket.fd(), IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size), 0);
  EXPECT_EQ(on, 1);
  // Well below the system's two hours, so a dead peer is found while the user still waits.
  EXPECT_LE(idle, 300);
  socket.Shutdown();
}

}  // namespace
