#include "Transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "ProxyHandshake.h"
#include "Resolver.h"
#include "Socket.h"
#include "TlsSession.h"

namespace stanzer::net {
namespace {

// Larger reads become several chunks, so one busy peer cannot grow a chunk without bound.
constexpr std::size_t kChunkLimit = 64 * 1024;
// A stream header never needs this much; beyond it the peer is not a Jabber server.
constexpr std::size_t kHeaderLimit = 64 * 1024;

void CheckPort(std::uint16_t port, const char* what) {
  if (port == 0) throw TransportError(TransportFailure::Error, std::string("no ") + what + " port given");
}

std::array<unsigned char, 4> Ipv4Of(const ResolvedAddress& address) {
  std::array<unsigned char, 4> bytes{};
  std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in*>(&address.address)->sin_addr, 4);
  return bytes;
}

}  // namespace

// Only one thread reads at a time: a second reader would split the stream between them.
class Transport::ReaderSlot {
 public:
  explicit ReaderSlot(std::atomic<bool>& reading) : reading_(reading) {
    if (reading_.exchange(true)) throw TransportError(TransportFailure::Error, "another thread is already reading");
  }
  ~ReaderSlot() { reading_ = false; }
  ReaderSlot(const ReaderSlot&) = delete;
  ReaderSlot& operator=(const ReaderSlot&) = delete;

 private:
  std::atomic<bool>& reading_;
};

Transport::Transport() = default;

Transport::~Transport() {
  // The session refers to the socket, so it goes first.
  tls_.reset();
  socket_.reset();
}

void Transport::Rethrow(const TransportError& error) const {
  if (closed_) throw TransportError(TransportFailure::Cancelled, "connection cancelled");
  throw error;
}

void Transport::Connect(const ConnectOptions& options) {
  std::lock_guard guard(lock_);
  if (closed_) throw TransportError(TransportFailure::Cancelled, "connection cancelled");
  if (connecting_ || open_) throw TransportError(TransportFailure::Error, "already connected");
  connecting_ = true;
  try {
    CheckHostName(options.host);
    CheckPort(options.port, "server");
    socket_ = std::make_unique<Socket>(stop_.fd());
    const ProxySettings& proxy = options.proxy;
    if (proxy.kind == ProxyKind::None) {
      socket_->Connect(options.host, options.port);
    } else {
      CheckPort(proxy.port, "proxy");
      // For SOCKS 4 the target's IPv4 address is needed before the proxy is asked.
      std::array<unsigned char, 4> ipv4{};
      if (proxy.kind == ProxyKind::Socks4)
        ipv4 = Ipv4Of(Resolve(options.host, options.port, AF_INET, stop_.fd()).front());
      socket_->Connect(proxy.host, proxy.port);
      switch (proxy.kind) {
        case ProxyKind::Socks4:
          Socks4Connect(*socket_, ipv4, options.port, proxy.user);
          break;
        case ProxyKind::Socks5:
          Socks5Connect(*socket_, options.host, options.port, proxy.user, proxy.password);
          break;
        case ProxyKind::HttpConnect:
          HttpConnect(*socket_, options.host, options.port, proxy.user, proxy.password);
          break;
        case ProxyKind::None:
          break;
      }
    }
    if (options.tls.enabled) {
      tls_ = std::make_unique<TlsSession>(*socket_, options.tls, options.host);
      tls_->Handshake();
    }
  } catch (const TransportError& error) {
    connecting_ = false;
    Rethrow(error);
  }
  connecting_ = false;
  open_ = true;
}

void Transport::Send(std::string_view bytes) {
  std::lock_guard guard(lock_);
  if (closed_) throw TransportError(TransportFailure::Cancelled, "connection closed");
  if (!open_) throw TransportError(TransportFailure::Error, "not connected");
  try {
    if (tls_) {
      tls_->Write(bytes);
      // Records taken in while writing are invisible to the reader's poll().
      if (tls_->HasPending()) recheck_.Signal();
    } else {
      socket_->Write(bytes);
    }
  } catch (const TransportError& error) {
    broken_ = true;
    Rethrow(error);
  }
}

std::string Transport::ReadAvailable() {
  std::lock_guard guard(lock_);
  if (closed_) throw TransportError(TransportFailure::Cancelled, "connection closed");
  if (!open_) throw TransportError(TransportFailure::Error, "not connected");
  std::string chunk;
  char buffer[16 * 1024];
  try {
    while (chunk.size() < kChunkLimit) {
      const std::size_t got = tls_ ? tls_->ReadSome(buffer, sizeof buffer) : socket_->ReadSome(buffer, sizeof buffer);
      if (got == 0) break;
      chunk.append(buffer, got);
    }
  } catch (const TransportError& error) {
    broken_ = true;
    Rethrow(error);
  }
  // Anything left for the next round is still signalled by the socket, or by OpenSSL below.
  if (tls_ && tls_->HasPending()) recheck_.Signal();
  return chunk;
}

void Transport::WaitReadable() {
  pollfd fds[3] = {{socket_->fd(), POLLIN, 0}, {stop_.fd(), POLLIN, 0}, {recheck_.fd(), POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(fds, 3, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw TransportError::FromErrno(errno, "waiting on the socket failed");
    if (fds[1].revents) throw TransportError(TransportFailure::Cancelled, "connection closed");
    if (fds[2].revents) recheck_.Drain();
    return;
  }
}

StreamOpening Transport::ReadStreamHeader() {
  ReaderSlot slot(reading_);
  std::string received;
  for (;;) {
    std::string chunk;
    try {
      chunk = ReadAvailable();
    } catch (const TransportError& error) {
      if (error.failure() == TransportFailure::Closed)
        throw TransportError(TransportFailure::Closed, "the server closed the connection before opening the stream");
      throw;
    }
    if (chunk.empty()) {
      WaitReadable();
      continue;
    }
    received += chunk;
    if (auto opening = FindStreamHeader(received)) return *opening;
    if (received.size() > kHeaderLimit)
      throw TransportError(TransportFailure::Error, "no stream header from the server");
  }
}

void Transport::ReadLoop(const ChunkHandler& handler) {
  ReaderSlot slot(reading_);
  for (;;) {
    std::string chunk;
    try {
      chunk = ReadAvailable();
      if (chunk.empty()) {
        WaitReadable();
        continue;
      }
    } catch (const TransportError& error) {
      if (error.failure() == TransportFailure::Cancelled) return;
      throw;
    }
    handler(std::move(chunk));
  }
}

void Transport::Close() {
  closed_ = true;
  stop_.Signal();
  // Every wait has now ended or is about to, so the lock comes free at once.
  std::lock_guard guard(lock_);
  if (!socket_) return;
  if (tls_ && open_ && !broken_) tls_->ShutdownQuietly();
  socket_->Shutdown();
  open_ = false;
}

std::string Transport::LocalAddress() const {
  std::lock_guard guard(lock_);
  if (!socket_ || !open_) return {};
  return socket_->LocalAddress();
}

}  // namespace stanzer::net
