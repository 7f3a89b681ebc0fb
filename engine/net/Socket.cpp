/*
 * Wraps a non-blocking TCP descriptor for the transport. Connect resolves the host and tries each
 * address in turn, and TryConnect replaces fd_ on every attempt. Reads and writes either return at
 * once or wait through WaitFor. WaitFor polls the socket beside stopFd under deadline_, so each
 * blocking step ends with Cancelled or TimedOut rather than hanging.
 */
#include "Socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "Resolver.h"
#include "TransportError.h"

namespace stanzer::net {

Socket::~Socket() {
  if (fd_ >= 0) ::close(fd_);
}

void Socket::Connect(const std::string& host, std::uint16_t port) {
  // error holds the reason of the last failed attempt, and the final exception reports it.
  const auto addresses = Resolve(host, port, AF_UNSPEC, stopFd_, deadline_);
  int error = 0;
  for (const auto& entry : addresses) {
    if (TryConnect(reinterpret_cast<const sockaddr*>(&entry.address), entry.length, error)) return;
  }
  throw TransportError::FromErrno(error, "cannot connect to " + host + " port " + std::to_string(port));
}

bool Socket::TryConnect(const sockaddr* address, socklen_t length, int& error) {
  const int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    error = errno;
    return false;
  }
  // Each attempt's descriptor goes into fd_ even if the attempt fails, so the next attempt or the
  // destructor closes it. WaitFor polls fd_, which is why fd_ must be set before waiting.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  if (::connect(fd, address, length) != 0) {
    if (errno != EINPROGRESS) {
      error = errno;
      return false;
    }
    // A non-blocking connect reports completion as writability. SO_ERROR then tells success from
    // failure.
    WaitFor(POLLOUT);
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) return false;
  }
  // Stanzas are small and must go out at once.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // A peer that vanished without a word (a dropped network, a sleeping laptop) is found by the
  // system within a few minutes even on an idle connection.
  const int idleSeconds = 60, intervalSeconds = 10, probes = 6;
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
  return true;
}

void Socket::WaitFor(short events) const {
  pollfd fds[2] = {{fd_, events, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(fds, 2, deadline_.PollTimeout());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw TransportError::FromErrno(errno, "waiting on the socket failed");
    // Stop is checked before the time-out and before socket readiness, so a cancel that arrives
    // with a ready socket still wins.
    if (fds[1].revents) throw TransportError(TransportFailure::Cancelled, "connection cancelled");
    if (ready == 0) {
      deadline_.ThrowIfExpired();
      continue;
    }
    // Errors and hang-ups are reported by the read or write that follows.
    if (fds[0].revents) return;
  }
}

// recv returning 0 is an orderly close and throws Closed. A 0 result from this method therefore
// always means no data yet.
std::size_t Socket::ReadSome(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::recv(fd_, buffer, size, 0);
    if (got > 0) return static_cast<std::size_t>(got);
    if (got == 0) throw TransportError(TransportFailure::Closed, "the server closed the connection");
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    throw TransportError::FromErrno(errno, "reading from the server failed");
  }
}

std::size_t Socket::WriteSome(std::string_view bytes) {
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<std::size_t>(sent);
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    if (errno != EINTR) throw TransportError::FromErrno(errno, "sending to the server failed");
  }
}

// Unlike WriteSome, this loops until every byte is sent, waiting for writability whenever the send
// buffer is full.
void Socket::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitFor(POLLOUT);
    } else if (errno != EINTR) {
      throw TransportError::FromErrno(errno, "sending to the server failed");
    }
  }
}

// Keeps reading until exactly size bytes have arrived. A closed peer ends the loop with Closed
// from ReadSome.
void Socket::ReadExact(char* buffer, std::size_t size) {
  while (size > 0) {
    const std::size_t got = ReadSome(buffer, size);
    if (got == 0) {
      WaitFor(POLLIN);
      continue;
    }
    buffer += got;
    size -= got;
  }
}

void Socket::Shutdown() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// Gives empty text when there is no socket or getsockname fails.
std::string Socket::LocalAddress() const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  return AddressText(reinterpret_cast<const sockaddr*>(&address));
}

}  // namespace stanzer::net
