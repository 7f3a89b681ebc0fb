#include "Transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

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
  phaseTimeoutMs_ = options.phaseTimeoutMs;
  sendTimeoutMs_ = options.sendTimeoutMs;
  queue_ = SendQueue(options.maxSendQueue);
  const auto phase = [&](const std::string& what) { socket_->SetDeadline(Deadline::In(phaseTimeoutMs_, what)); };
  try {
    CheckHostName(options.host);
    CheckPort(options.port, "server");
    tls_.reset();  // of an earlier server that failed
    socket_ = std::make_unique<Socket>(stop_.fd());
    const ProxySettings& proxy = options.proxy;
    if (proxy.kind == ProxyKind::None) {
      phase("the connection to " + options.host);
      socket_->Connect(options.host, options.port);
    } else {
      CheckPort(proxy.port, "proxy");
      phase("the connection to the proxy " + proxy.host);
      // For SOCKS 4 the target's IPv4 address is needed before the proxy is asked.
      std::array<unsigned char, 4> ipv4{};
      if (proxy.kind == ProxyKind::Socks4)
        ipv4 = Ipv4Of(Resolve(options.host, options.port, AF_INET, stop_.fd(),
                              Deadline::In(phaseTimeoutMs_, "the address of " + options.host))
                          .front());
      socket_->Connect(proxy.host, proxy.port);
      phase("the proxy handshake");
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
      phase("the TLS handshake");
      tls_ = std::make_unique<TlsSession>(*socket_, options.tls,
                                          options.tls.serverName.empty() ? options.host : options.tls.serverName);
      tls_->Handshake();
    }
    // From here on the reader's own waits keep the time.
    socket_->SetDeadline({});
  } catch (const TransportError& error) {
    connecting_ = false;
    Rethrow(error);
  }
  connecting_ = false;
  open_ = true;
}

std::vector<SrvRecord> Transport::LookupSrv(const std::string& name, const std::string& dnsServer,
                                            std::int32_t timeoutMs) {
  if (closed_) throw TransportError(TransportFailure::Cancelled, "connection cancelled");
  try {
    return net::LookupSrv(name, dnsServer, stop_.fd(), Deadline::In(timeoutMs, "the DNS look-up of " + name));
  } catch (const TransportError& error) {
    Rethrow(error);
  }
}

void Transport::Send(std::string_view bytes) {
  std::lock_guard guard(lock_);
  if (closed_) throw TransportError(TransportFailure::Cancelled, "connection closed");
  if (!open_) throw TransportError(TransportFailure::Error, "not connected");
  if (broken_) throw TransportError(TransportFailure::Error, "the connection has failed");
  const bool wasEmpty = queue_.Empty();
  queue_.Push(bytes);
  // The peer's silence is counted from when it last had nothing to take.
  if (wasEmpty) lastTaken_ = Deadline::Clock::now();
  try {
    // The reader is woken only when the socket is full: it then waits for room.
    if (Flush()) recheck_.Signal();
    // Records taken in while writing are invisible to the reader's poll().
    if (tls_ && tls_->HasPending()) recheck_.Signal();
  } catch (const TransportError& error) {
    broken_ = true;
    // The reader meets the same failure on its next round and reports it.
    recheck_.Signal();
    Rethrow(error);
  }
}

bool Transport::Flush() {
  // Large enough for few system calls, small enough that a TLS record retry stays cheap.
  constexpr std::size_t kBatchLimit = 64 * 1024;
  for (;;) {
    if (batchWritten_ == batch_.size()) {
      batch_ = queue_.Take(kBatchLimit);
      batchWritten_ = 0;
      if (batch_.empty()) return false;
    }
    // After a write that took nothing the same bytes go again, as TLS requires.
    const std::string_view rest(batch_.data() + batchWritten_, batch_.size() - batchWritten_);
    const std::size_t written = tls_ ? tls_->WriteSome(rest) : socket_->WriteSome(rest);
    if (written == 0) return true;
    batchWritten_ += written;
    queue_.Written(written);
    lastTaken_ = Deadline::Clock::now();
  }
}

std::string Transport::Exchange(bool& wantWrite) {
  std::lock_guard guard(lock_);
  if (closed_) throw TransportError(TransportFailure::Cancelled, "connection closed");
  if (!open_) throw TransportError(TransportFailure::Error, "not connected");
  if (readFailure_) {
    const TransportError failure = *std::exchange(readFailure_, std::nullopt);
    Rethrow(failure);
  }
  std::string chunk;
  char buffer[16 * 1024];
  try {
    wantWrite = Flush();
    // TLS may hold records of its own that poll() cannot see, and a connection closing in
    // order reads whatever is there: both always read.
    const bool plain = !tls_ && !draining_;
    if (!(plain && socketDrained_)) {
      while (chunk.size() < kChunkLimit) {
        const std::size_t got = tls_ ? tls_->ReadSome(buffer, sizeof buffer) : socket_->ReadSome(buffer, sizeof buffer);
        if (got == 0) break;
        chunk.append(buffer, got);
        if (plain && got < sizeof buffer) {
          socketDrained_ = true;
          break;
        }
      }
    }
  } catch (const TransportError& error) {
    broken_ = true;
    // A server that sends its last stanzas and closes at once: they count all the same.
    if (!chunk.empty()) {
      readFailure_ = error;
      return chunk;
    }
    Rethrow(error);
  }
  // Anything left for the next round is still signalled by the socket, or by OpenSSL below.
  if (tls_ && tls_->HasPending()) recheck_.Signal();
  return chunk;
}

void Transport::Wait(bool wantWrite, const Deadline& phase) {
  socketDrained_ = false;  // whatever comes back from the wait is read next round
  const short events = wantWrite ? POLLIN | POLLOUT : POLLIN;
  pollfd fds[3] = {{socket_->fd(), events, 0}, {stop_.fd(), POLLIN, 0}, {recheck_.fd(), POLLIN, 0}};
  // While closing in order, a server that takes nothing is given up sooner.
  const bool draining = draining_;
  const std::int32_t stallLimitMs = draining ? drainStallMs_.load() : sendTimeoutMs_;
  Deadline stalled;
  if (wantWrite && stallLimitMs > 0) {
    std::lock_guard guard(lock_);
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline::Clock::now() - lastTaken_);
    stalled = Deadline::In(std::max<std::int32_t>(1, stallLimitMs - static_cast<std::int32_t>(idle.count())),
                           "the server to take what was sent (" + std::to_string(queue_.Held()) + " bytes waiting)");
  }
  for (;;) {
    int timeout = Deadline::Earlier(phase.PollTimeout(), stalled.PollTimeout());
    if (draining) timeout = Deadline::Earlier(timeout, drainEnd_.PollTimeout());
    const int ready = ::poll(fds, 3, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw TransportError::FromErrno(errno, "waiting on the socket failed");
    if (fds[1].revents) throw TransportError(TransportFailure::Cancelled, "connection closed");
    if (ready == 0) {
      phase.ThrowIfExpired();
      // What could not be written in time before an orderly close is given up quietly.
      if (draining && (stalled.Expired() || drainEnd_.Expired()))
        throw TransportError(TransportFailure::Cancelled, "connection closed");
      stalled.ThrowIfExpired();
      continue;
    }
    if (fds[2].revents) recheck_.Drain();
    return;
  }
}

StreamOpening Transport::ReadStreamHeader() {
  ReaderSlot slot(reading_);
  const auto deadline = Deadline::In(phaseTimeoutMs_, "the server's stream header");
  std::string received;
  for (;;) {
    std::string chunk;
    bool wantWrite = false;
    try {
      chunk = Exchange(wantWrite);
    } catch (const TransportError& error) {
      if (error.failure() == TransportFailure::Closed)
        throw TransportError(TransportFailure::Closed, "the server closed the connection before opening the stream");
      throw;
    }
    if (chunk.empty()) {
      Wait(wantWrite, deadline);
      continue;
    }
    received += chunk;
    if (auto opening = FindStreamHeader(received)) return *opening;
    if (received.size() > kHeaderLimit)
      throw TransportError(TransportFailure::Error, "no stream header from the server");
  }
}

std::string Transport::ReadChunk(const std::string& what) {
  ReaderSlot slot(reading_);
  const auto deadline = Deadline::In(phaseTimeoutMs_, what);
  for (;;) {
    bool wantWrite = false;
    auto chunk = Exchange(wantWrite);
    if (!chunk.empty()) return chunk;
    Wait(wantWrite, deadline);
  }
}

void Transport::StartTls(const TlsSettings& settings, const std::string& serverName) {
  ReaderSlot slot(reading_);
  std::lock_guard guard(lock_);
  if (closed_) throw TransportError(TransportFailure::Cancelled, "connection cancelled");
  if (!open_ || tls_) throw TransportError(TransportFailure::Error, "STARTTLS on a connection that cannot take it");
  try {
    // The handshake waits on the socket, which Close still interrupts through stop_.
    socket_->SetDeadline(Deadline::In(phaseTimeoutMs_, "the TLS handshake"));
    auto session = std::make_unique<TlsSession>(*socket_, settings, serverName);
    session->Handshake();
    tls_ = std::move(session);
    socket_->SetDeadline({});
  } catch (const TransportError& error) {
    broken_ = true;
    Rethrow(error);
  }
}

void Transport::ReadLoop(const ChunkHandler& handler) {
  ReaderSlot slot(reading_);
  for (;;) {
    std::string chunk;
    try {
      bool wantWrite = false;
      chunk = Exchange(wantWrite);
      if (chunk.empty()) {
        if (draining_ && !wantWrite) {
          std::lock_guard guard(lock_);
          if (queue_.Empty()) return;
        }
        Wait(wantWrite, Deadline{});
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

void Transport::CloseAfterSending(std::int32_t stallLimitMs, std::int32_t totalLimitMs) {
  {
    std::lock_guard guard(lock_);
    if (!closed_ && open_ && !broken_ && !queue_.Empty() && stallLimitMs > 0) {
      drainStallMs_ = stallLimitMs;
      drainEnd_ = Deadline::In(totalLimitMs, "the last text to be sent");
      draining_ = true;
      recheck_.Signal();
      return;
    }
  }
  Close();
}

std::vector<ChannelBinding> Transport::ChannelBindings() const {
  std::lock_guard guard(lock_);
  return tls_ ? tls_->ChannelBindings() : std::vector<ChannelBinding>();
}

std::string Transport::LocalAddress() const {
  std::lock_guard guard(lock_);
  if (!socket_ || !open_) return {};
  return socket_->LocalAddress();
}

}  // namespace stanzer::net
