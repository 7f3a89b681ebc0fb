/*
 * Runs a one-client loopback TCP server on a background thread. The constructor binds a free port
 * and starts Serve, which accepts once and then loops, appending what it reads to received_.
 * Test-thread calls (WaitFor, Send, StopReading, Reset, Drop) share client_, the flags and
 * received_ with Serve under lock_. Every change Serve makes to that state is followed by a notify
 * on changed_, so waiters wake at once. Reset and StopReading only set flags, which Serve acts on
 * between its short receive timeouts.
 */
#include "FakeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace enginetest {

FakeServer::FakeServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, so bind takes any free loopback port.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 1);
  // getsockname reads back the port bind picked; length must start as the buffer size.
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // The thread starts only after port_ is set, and blocks in accept until the client connects.
  thread_ = std::thread([this] { Serve(); });
}

// Shutting the listener down first lets an accept that is still waiting return, and Drop ends a
// blocking recv, so join can finish; the descriptors are closed only after join.
FakeServer::~FakeServer() {
  ::shutdown(listener_, SHUT_RDWR);
  {
    std::lock_guard guard(lock_);
    stopReading_ = false;  // so that the server thread sees the close
  }
  Drop();
  thread_.join();
  ::close(listener_);
  std::lock_guard guard(lock_);
  // client_ is -1 after a reset or a failed accept, so only a still-open client socket is closed
  // here.
  if (client_ >= 0) ::close(client_);
}

std::string FakeServer::Header(const std::string& id) {
  return "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
         "id='" +
         id + "' from='localhost'>";
}

void FakeServer::Serve() {
  const int client = ::accept(listener_, nullptr, nullptr);
  {
    std::lock_guard guard(lock_);
    client_ = client;
    // A failed accept counts as the client gone, so WaitFor and Send stop waiting instead of
    // running to their limit.
    if (client < 0) clientGone_ = true;
  }
  changed_.notify_all();
  if (client < 0) return;
  // Short receive waits, so that a wanted reset is done by this thread, which owns the socket.
  timeval tick{0, 20000};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
  char buffer[4096];
  for (;;) {
    bool paused;
    {
      std::lock_guard guard(lock_);
      // A wanted reset overrides the pause, so Reset still works on a server that has stopped
      // reading.
      paused = stopReading_ && !resetWanted_;
      if (paused && clientGone_) return;
    }
    if (paused) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
    // errno is saved at once, before the lock is taken.
    const int error = errno;
    std::lock_guard guard(lock_);
    // The reset is checked after every recv, whatever it returned, so bytes read in that pass are
    // dropped.
    if (resetWanted_) {
      // Closing with a zero linger time sends a reset instead of an orderly close.
      linger abort{1, 0};
      ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      ::close(client);
      client_ = -1;
      clientGone_ = true;
      changed_.notify_all();
      return;
    }
    // Receive timeouts and interrupted calls just go round the loop again, so the flags are
    // checked again.
    if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)) continue;
    // 0 is an orderly close by the client; any other error ends serving as well.
    if (got <= 0) {
      clientGone_ = true;
      changed_.notify_all();
      return;
    }
    received_.append(buffer, static_cast<std::size_t>(got));
    changed_.notify_all();
  }
}

bool FakeServer::WaitFor(const std::string& text) {
  std::unique_lock guard(lock_);
  // Only a bound against a hang: the client's text arrives within milliseconds.
  changed_.wait_for(guard, std::chrono::seconds(20),
                    [&] { return received_.find(text) != std::string::npos || clientGone_; });
  // The result comes from a fresh search, so a timeout or a closed client gives false unless the
  // text had arrived.
  return received_.find(text) != std::string::npos;
}

std::string FakeServer::Received() {
  std::lock_guard guard(lock_);
  return received_;
}

void FakeServer::Send(const std::string& text) {
  std::unique_lock guard(lock_);
  // Send first waits for the accept. MSG_NOSIGNAL keeps a write to a closed peer from raising
  // SIGPIPE.
  changed_.wait_for(guard, std::chrono::seconds(20), [&] { return client_ >= 0 || clientGone_; });
  if (client_ >= 0) ::send(client_, text.data(), text.size(), MSG_NOSIGNAL);
}

void FakeServer::StopReading() {
  std::lock_guard guard(lock_);
  stopReading_ = true;
}

void FakeServer::Reset() {
  std::lock_guard guard(lock_);
  resetWanted_ = true;
}

void FakeServer::Drop() {
  std::lock_guard guard(lock_);
  // Drop shuts both directions without closing, so the descriptor stays valid for Serve, whose
  // recv then returns 0.
  if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
}

}  // namespace enginetest
