/*
 * Runs a one-client TCP server on a kernel-chosen loopback port. A reader thread accepts a single
 * connection and appends everything it reads to a buffer. Test code waits on that buffer, sends,
 * stops reading, drops or resets the client. An optional script runs on its own thread and drops
 * the client when it returns. One mutex and condition variable guard the client socket, the buffer
 * and the flags, and every change is announced with notify_all. A second lock keeps a send from
 * overlapping an abort.
 */
#include "support/LoopbackServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace kestrum::test {

namespace {

using namespace std::chrono_literals;

// Only a bound against a hang: what the tests wait for arrives within milliseconds.
constexpr auto kHang = 20s;
// How often a reading server looks whether it is told to stop, reset or go.
constexpr auto kTick = 20ms;

int ListenOnLoopback(unsigned short& port) {
  // Binding to port 0 lets the kernel choose a free port, which getsockname reads back.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Any step failing closes the socket and throws.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot listen on loopback");
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

LoopbackServer::LoopbackServer(Script script) {
  listener_ = ListenOnLoopback(port_);
  reader_ = std::thread([this] { Serve(); });
  if (script) {
    script_ = std::thread([this, script = std::move(script)] {
      script(*this);
      Drop();
    });
  }
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard guard(lock_);
    // closing_ is set first so that every wait returns. Drop then unblocks the reader, and
    // shutting down the listener wakes an accept that never got a client.
    closing_ = true;
  }
  changed_.notify_all();
  Drop();
  // Wakes an accept that never got its client.
  ::shutdown(listener_, SHUT_RDWR);
  if (script_.joinable()) script_.join();
  reader_.join();
  ::close(listener_);
  if (client_ >= 0) ::close(client_);
}

std::string LoopbackServer::Header(const std::string& id) {
  return "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
         "id='" +
         id + "' from='localhost'>";
}

void LoopbackServer::Serve() {
  // Only one client is ever accepted.
  const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  {
    std::lock_guard guard(lock_);
    client_ = client;
    // A failed accept marks the client gone, so waiting senders and readers return.
    if (client < 0) clientGone_ = true;
  }
  changed_.notify_all();
  if (client < 0) return;
  // Short receive waits, so that this thread sees in time what it is told.
  timeval tick{0, std::chrono::duration_cast<std::chrono::microseconds>(kTick).count()};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
  ReadClient(client);
}

void LoopbackServer::ReadClient(int client) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    {
      std::unique_lock guard(lock_);
      if (resetWanted_) {
        guard.unlock();
        AbortClient(client);
        return;
      }
      if (clientGone_ || closing_) return;
      if (stopReading_) {
        // While stopped, incoming data stays unread in the socket.
        changed_.wait_for(guard, kTick);
        continue;
      }
    }
    const ssize_t got = ::recv(client, buffer.data(), buffer.size(), 0);
    const int error = errno;
    {
      std::lock_guard guard(lock_);
      // Receive timeouts only bring the loop back to recheck the flags.
      if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)) continue;
      // A result of 0 is an orderly close by the client, which ends reading as an error does.
      if (got <= 0)
        clientGone_ = true;
      else
        received_.append(buffer.data(), static_cast<std::size_t>(got));
    }
    changed_.notify_all();
    if (got <= 0) return;
  }
}

void LoopbackServer::AbortClient(int client) {
  // The send lock is held so that no Send writes to the socket while it is being aborted.
  std::lock_guard sending(sendLock_);
  {
    // Nobody else touches the socket from here on.
    std::lock_guard guard(lock_);
    client_ = -1;
  }
  // Closing with a zero linger time sends a reset instead of an orderly close.
  const linger abort{1, 0};
  ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(client);
  {
    std::lock_guard guard(lock_);
    clientGone_ = true;
  }
  changed_.notify_all();
}

bool LoopbackServer::WaitForLocked(std::unique_lock<std::mutex>& guard, const std::string& text, std::size_t from) {
  // Where a match may still start: a large stream is not searched again from its beginning.
  std::size_t start = from;
  const auto found = [&] {
    if (received_.find(text, start) != std::string::npos) return true;
    // If 100 bytes are buffered and the text has 10, the next search starts at 91. Any earlier
    // start would lie wholly in data already searched.
    if (received_.size() >= text.size()) start = std::max(start, received_.size() - text.size() + 1);
    return false;
  };
  changed_.wait_for(guard, kHang, [&] { return found() || clientGone_ || closing_; });
  // The check is repeated after the wait, so a timeout, a gone client or closing all give false
  // unless the text did arrive.
  return found();
}

bool LoopbackServer::WaitFor(const std::string& text) {
  std::unique_lock guard(lock_);
  return WaitForLocked(guard, text, 0);
}

std::string LoopbackServer::TakeUntil(const std::string& text) {
  std::unique_lock guard(lock_);
  // Even without a match, whatever arrived since the last take is returned and consumed.
  WaitForLocked(guard, text, taken_);
  std::string words = received_.substr(taken_);
  taken_ = received_.size();
  return words;
}

std::string LoopbackServer::Received() {
  std::lock_guard guard(lock_);
  return received_;
}

void LoopbackServer::WaitForClose() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [&] { return clientGone_ || closing_; });
}

void LoopbackServer::Send(const std::string& text) {
  std::lock_guard sending(sendLock_);
  int client = -1;
  {
    std::unique_lock guard(lock_);
    // A Send issued before the client connects waits for the accept, at most for the hang bound.
    changed_.wait_for(guard, kHang, [&] { return client_ >= 0 || clientGone_ || closing_; });
    client = client_;
  }
  for (std::size_t done = 0; client >= 0 && done < text.size();) {
    const ssize_t sent = ::send(client, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    // A failed send ends quietly. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    if (sent <= 0) return;
    done += static_cast<std::size_t>(sent);
  }
}

void LoopbackServer::StopReading() {
  std::lock_guard guard(lock_);
  stopReading_ = true;
}

void LoopbackServer::Drop() {
  {
    std::lock_guard guard(lock_);
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
    // A server that stopped reading still has to see the end.
    stopReading_ = false;
  }
  changed_.notify_all();
}

void LoopbackServer::Reset() {
  std::unique_lock guard(lock_);
  resetWanted_ = true;
  changed_.notify_all();
  // The reader thread performs the reset; this call only waits until it is done.
  changed_.wait_for(guard, kHang, [&] { return clientGone_ || closing_; });
}

unsigned short UnusedLoopbackPort() {
  unsigned short port = 0;
  ::close(ListenOnLoopback(port));
  return port;
}

}  // namespace kestrum::test
