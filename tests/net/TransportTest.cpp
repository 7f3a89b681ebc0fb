/*
 * Drives Transport against scripted loopback peers: connecting, sending, reading the peer's stream
 * header, and the read loop that hands received text to a handler in chunks. Each failure must
 * come out as a TransportError of a given TransportFailure kind, often with a set phrase in its
 * text. Close, called from another thread, must end any wait, whether for a handshake, the header
 * or the loop, and a Send after it fails as Cancelled. The helpers run the blocking call on one
 * thread and close from another, and they abort the run rather than hang.
 */
#include "net/Transport.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <chrono>
#include <future>
#include <thread>

#include "LoopbackOptions.h"
#include "support/LoopbackServer.h"

using namespace stanzer::net;
using namespace std::chrono_literals;
using kestrum::test::Loopback;
using kestrum::test::LoopbackServer;

namespace {

// Liveness bound only: a wait that does not end here has hung.
constexpr auto kHang = 20s;

// Runs action and returns the failure kind of the TransportError it throws, copying the error text
// when asked. An action that returns normally is itself a test failure.
TransportFailure FailureOf(const std::function<void()>& action, std::string* text = nullptr) {
  try {
    action();
  } catch (const TransportError& error) {
    if (text) *text = error.what();
    return error.failure();
  }
  ADD_FAILURE() << "no error";
  return TransportFailure::Error;
}

// A wait that Close did not end would hang the whole run; stop it with a clear message instead.
template <typename T>
T GetOrAbort(std::future<T>& future) {
  // Aborting is needed because a future from std::async waits for its thread when destroyed, so
  // simply returning would still hang the run.
  if (future.wait_for(kHang) != std::future_status::ready) {
    ADD_FAILURE() << "the operation did not end after Close";
    std::abort();
  }
  return future.get();
}

// Runs action on another thread, closes the transport once it waits, and gives its failure.
TransportFailure FailureWhenClosedDuring(Transport& transport, std::function<void()> action,
                                         std::promise<void>& waiting) {
  auto done = std::async(std::launch::async, [&] { return FailureOf(action); });
  // The action sets waiting just before its blocking call, so Close may land just before that call
  // or during it. The test expects Cancelled either way.
  waiting.get_future().wait();
  transport.Close();
  return GetOrAbort(done);
}

TEST(Transport, ReadsHeaderInPiecesThenChunksAndSends) {
  std::promise<std::string> clientText;
  LoopbackServer peer([&](LoopbackServer& server) {
    // Takes the client's opening tag, then sends its own split mid-name with a pause, so
    // ReadStreamHeader must join two reads.
    const std::string header = server.TakeUntil(">");
    server.Send("<?xml version='1.0'?><stream:str");
    std::this_thread::sleep_for(20ms);
    server.Send("eam id='s1' from='localhost'><stream:features/>");
    const std::string query = server.TakeUntil("</iq>");
    clientText.set_value(header + "|" + query);
    server.Send("<iq type='result' id='0'/>");
    server.WaitForClose();
  });

  Transport transport;
  transport.Connect(Loopback(peer.Port()));
  // While connected, the local address of the loopback connection is reported.
  EXPECT_EQ(transport.LocalAddress(), "127.0.0.1");
  transport.Send(BuildStreamHeader("localhost"));
  const StreamOpening opening = transport.ReadStreamHeader();
  EXPECT_EQ(opening.id, "s1");

  // Text after the peer's opening tag arrives in opening.rest, not through ReadLoop, so it is put
  // first.
  std::string received = opening.rest;
  transport.Send("<iq type='get' id='0'/></iq>");
  std::thread closer;
  // ReadLoop blocks until Close. Close runs on a separate thread started from inside the handler,
  // and the joinable check starts that thread only once.
  transport.ReadLoop([&](std::string chunk) {
    received += chunk;
    if (received.find("<iq type='result' id='0'/>") != std::string::npos && !closer.joinable())
      closer = std::thread([&] { transport.Close(); });
  });
  closer.join();
  EXPECT_EQ(received, "<stream:features/><iq type='result' id='0'/>");
  EXPECT_EQ(clientText.get_future().get(), BuildStreamHeader("localhost") + "|<iq type='get' id='0'/></iq>");
  // After Close there is no local address to give.
  EXPECT_EQ(transport.LocalAddress(), "");
}

// The peer closing before its header is a failure, not an endless wait.
TEST(Transport, ServerClosingBeforeItsHeaderIsAnError) {
  // The peer returns once it sees the client's '>', closing before it sends any header.
  LoopbackServer peer([](LoopbackServer& server) { server.WaitFor(">"); });
  Transport transport;
  transport.Connect(Loopback(peer.Port()));
  transport.Send(BuildStreamHeader("localhost"));
  std::string text;
  EXPECT_EQ(FailureOf([&] { transport.ReadStreamHeader(); }, &text), TransportFailure::Closed);
  EXPECT_NE(text.find("before opening the stream"), std::string::npos) << text;
}

TEST(Transport, TextThatIsNoStreamIsAnError) {
  LoopbackServer peer([](LoopbackServer& server) {
    server.Send("HTTP/1.1 400 Bad Request\r\n\r\n");
    server.WaitForClose();
  });
  Transport transport;
  transport.Connect(Loopback(peer.Port()));
  // An HTTP reply is text that cannot open a stream, so it fails as Error rather than Closed.
  EXPECT_EQ(FailureOf([&] { transport.ReadStreamHeader(); }), TransportFailure::Error);
}

TEST(Transport, PeerEndingTheStreamIsClosedOrReset) {
  struct Case {
    bool reset;
    TransportFailure expected;
  };
  // An orderly close by the peer maps to Closed and a reset maps to ConnectionReset. The peer
  // first waits for "ping", so the client is already past the header.
  for (const Case c : {Case{false, TransportFailure::Closed}, Case{true, TransportFailure::ConnectionReset}}) {
    LoopbackServer peer([&](LoopbackServer& server) {
      server.Send("<stream:stream id='x'>");
      server.WaitFor("ping");
      if (c.reset) server.Reset();
    });
    Transport transport;
    transport.Connect(Loopback(peer.Port()));
    transport.ReadStreamHeader();
    transport.Send("ping");
    EXPECT_EQ(FailureOf([&] { transport.ReadLoop([](std::string) {}); }), c.expected) << "reset " << c.reset;
  }
}

TEST(Transport, ConnectFailuresAreMapped) {
  std::string text;
  // A loopback port with no listener refuses the connection, which is reported as Error with
  // "refused" in the text.
  EXPECT_EQ(FailureOf([&] { Transport().Connect(Loopback(kestrum::test::UnusedLoopbackPort())); }, &text),
            TransportFailure::Error);
  EXPECT_NE(text.find("refused"), std::string::npos) << text;

  // Names with an empty label fail inside the resolver library, without asking any server.
  for (const char* host : {"no such host", "kestrum..invalid"}) {
    ConnectOptions badName = Loopback(5222);
    badName.host = host;
    EXPECT_EQ(FailureOf([&] { Transport().Connect(badName); }, &text), TransportFailure::HostNotFound) << host;
    EXPECT_FALSE(text.empty());
  }
  // SOCKS 4 resolves the target here, before the proxy is asked.
  LoopbackServer proxy;
  ConnectOptions viaSocks4 = Loopback(5222);
  viaSocks4.host = "kestrum..invalid";
  viaSocks4.proxy = {ProxyKind::Socks4, "127.0.0.1", proxy.Port(), "", ""};
  // The proxy peer is never reached, because the bad target name fails first as HostNotFound.
  EXPECT_EQ(FailureOf([&] { Transport().Connect(viaSocks4); }), TransportFailure::HostNotFound);

  ConnectOptions noPort = Loopback(0);
  // Port 0 is rejected as Error.
  EXPECT_EQ(FailureOf([&] { Transport().Connect(noPort); }), TransportFailure::Error);
}

TEST(Transport, SendBeforeConnectFails) {
  Transport transport;
  // Before Connect, Send fails as Error, whereas after Close it fails as Cancelled.
  EXPECT_EQ(FailureOf([&] { transport.Send("x"); }), TransportFailure::Error);
}

// Close must end each kind of wait at once, whatever the peer does.
TEST(Transport, CloseEndsTheWaitForTheHeader) {
  LoopbackServer peer;
  Transport transport;
  transport.Connect(Loopback(peer.Port()));
  std::promise<void> waiting;
  auto read = [&] {
    waiting.set_value();
    transport.ReadStreamHeader();
  };
  // The peer never sends anything, so only Close can end this wait.
  EXPECT_EQ(FailureWhenClosedDuring(transport, read, waiting), TransportFailure::Cancelled);
}

TEST(Transport, CloseEndsTheReadLoopQuietly) {
  LoopbackServer peer([](LoopbackServer& server) {
    server.Send("<stream:stream id='x'>");
    server.WaitForClose();
  });
  Transport transport;
  transport.Connect(Loopback(peer.Port()));
  transport.ReadStreamHeader();
  std::promise<void> waiting;
  auto loop = std::async(std::launch::async, [&] {
    waiting.set_value();
    transport.ReadLoop([](std::string) {});
  });
  waiting.get_future().wait();
  // The pause gives the loop time to start waiting before Close, though it does not guarantee
  // that.
  std::this_thread::sleep_for(10ms);
  transport.Close();
  // Close ends the loop by returning, not by throwing.
  EXPECT_NO_THROW(GetOrAbort(loop));
  EXPECT_EQ(FailureOf([&] { transport.Send("late"); }), TransportFailure::Cancelled);
}

// A peer that stops reading fills the socket buffers; a writer must not wait for it, and what
// does not fit is queued up to the bound.
TEST(Transport, SendOnAFullSocketQueuesAndNeverWaits) {
  std::promise<void> release;
  LoopbackServer peer([&](LoopbackServer& server) {
    server.Send("<stream:stream id='x'>");
    release.get_future().wait();
  });
  peer.StopReading();
  Transport transport;
  ConnectOptions options = Loopback(peer.Port());
  // A 1 MiB bound against 1024 sends of 64 KiB: the queue overflows well before the loop ends, and
  // Send must throw rather than block.
  options.maxSendQueue = 1 << 20;
  transport.Connect(options);
  transport.ReadStreamHeader();
  // Far more than the socket buffers hold: without a reader taking any, the queue fills.
  auto send = std::async(std::launch::async, [&] {
    try {
      for (int i = 0; i < 1024; ++i) transport.Send(std::string(64 * 1024, 'x'));
    } catch (const TransportError& error) {
      return std::string(error.what());
    }
    return std::string("all sent");
  });
  const std::string text = GetOrAbort(send);
  EXPECT_NE(text.find("wait for the server"), std::string::npos) << text;
  transport.Close();
  EXPECT_EQ(FailureOf([&] { transport.Send("late"); }), TransportFailure::Cancelled);
  release.set_value();
}

// A peer that accepts and never answers leaves a TLS or proxy handshake waiting.
TEST(Transport, CloseEndsASilentHandshake) {
  for (int mode = 0; mode < 3; ++mode) {
    LoopbackServer peer;
    ConnectOptions options = Loopback(peer.Port());
    // Mode 0 leaves a TLS handshake waiting. Modes 1 and 2 leave a SOCKS5 or HTTP CONNECT
    // handshake waiting, with the silent peer acting as the proxy.
    if (mode == 0) options.tls.enabled = true;
    if (mode == 1) options.proxy = {ProxyKind::Socks5, "127.0.0.1", peer.Port(), "", ""};
    if (mode == 2) options.proxy = {ProxyKind::HttpConnect, "127.0.0.1", peer.Port(), "", ""};
    Transport transport;
    std::promise<void> waiting;
    auto connect = [&] {
      waiting.set_value();
      transport.Connect(options);
    };
    EXPECT_EQ(FailureWhenClosedDuring(transport, connect, waiting), TransportFailure::Cancelled) << "mode " << mode;
  }
}

TEST(Transport, OnlyOneReaderAtATime) {
  LoopbackServer peer([](LoopbackServer& server) {
    server.Send("<stream:stream id='x'>");
    server.WaitFor("go");
    server.Send("<message/>");
    server.WaitForClose();
  });
  Transport transport;
  transport.Connect(Loopback(peer.Port()));
  transport.ReadStreamHeader();
  transport.Send("go");
  std::string text;
  std::thread closer;
  // Inside the handler the loop still holds the reader's place.
  transport.ReadLoop([&](std::string) {
    try {
      // A second reader while the loop runs is refused with "already reading". The error is caught
      // so the handler goes on to close.
      transport.ReadStreamHeader();
    } catch (const TransportError& error) {
      text = error.what();
    }
    if (!closer.joinable()) closer = std::thread([&] { transport.Close(); });
  });
  closer.join();
  EXPECT_NE(text.find("already reading"), std::string::npos) << text;
}

}  // namespace
