/*
 * Wraps an OpenSSL client connection that runs directly on a Socket's descriptor. The constructor
 * builds a context that requires TLS 1.2 or later and verifies the peer against the default trust
 * paths, plus an optional CA file, then ties the session to the socket and to the host name or IP
 * address to check. Handshake and Write loop on OpenSSL calls, using WaitOrThrow to block on the
 * socket in whichever direction OpenSSL asks for. WriteSome returns 0 instead of waiting, and
 * ReadSome does so when no record is there. Each call that touches the peer holds SIGPIPE back
 * with SigPipeGuard, and the error queue is cleared around SSL calls so that a failure's text
 * belongs to that failure.
 */
#include "TlsSession.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <ctime>

#include "Socket.h"
#include "TransportError.h"

namespace stanzer::net {
namespace {

// OpenSSL writes to the socket with plain write(), which raises SIGPIPE on a dead peer; hold the
// signal back on this thread for the call and swallow one it raised.
class SigPipeGuard {
 public:
  SigPipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE already pending before the guard did not come from this call, so the destructor
    // leaves it alone.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigPipeGuard() {
    if (!wasPending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec zero{0, 0};
        // With a zero timeout, sigtimedwait takes the pending signal without blocking and retries
        // only when interrupted, so restoring the mask below delivers no SIGPIPE.
        while (sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_{};
  sigset_t old_{};
  bool wasPending_ = false;
};

// The OpenSSL error queue as one line, emptied.
std::string ErrorQueueText() {
  std::string text;
  // ERR_get_error removes each code as it is read and returns 0 once the queue is empty; longer
  // messages are cut to the buffer.
  while (const unsigned long code = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text;
}

bool IsIpLiteral(const std::string& host) {
  // Sixteen bytes fit an IPv6 address; inet_pton returns 1 only for a complete literal.
  unsigned char binary[16];
  return ::inet_pton(AF_INET, host.c_str(), binary) == 1 || ::inet_pton(AF_INET6, host.c_str(), binary) == 1;
}

}  // namespace

TlsSession::TlsSession(Socket& socket, const TlsSettings& settings, const std::string& host)
    : socket_(socket), host_(host) {
  ERR_clear_error();
  context_.reset(SSL_CTX_new(TLS_client_method()));
  if (!context_) throw TransportError(TransportFailure::Error, "cannot set up TLS: " + ErrorQueueText());
  SSL_CTX_set_min_proto_version(context_.get(), TLS1_2_VERSION);
  SSL_CTX_set_verify(context_.get(), SSL_VERIFY_PEER, nullptr);
  // A peer that just drops the connection is reported as closed like on a plain socket.
  SSL_CTX_set_options(context_.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
  // Writing without waiting takes what the socket has room for and retries the rest later,
  // from a buffer that may have moved.
  SSL_CTX_set_mode(context_.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (SSL_CTX_set_default_verify_paths(context_.get()) != 1)
    throw TransportError(TransportFailure::Error, "cannot load the system's trusted certificates: " + ErrorQueueText());
  if (!settings.extraCaFile.empty()) {
    if (SSL_CTX_load_verify_locations(context_.get(), settings.extraCaFile.c_str(), nullptr) != 1)
      throw TransportError(TransportFailure::Error,
                           "cannot load trusted certificates from " + settings.extraCaFile + ": " + ErrorQueueText());
    // Lets the user trust a server or intermediate certificate itself, not only a root.
    X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(context_.get()), X509_V_FLAG_PARTIAL_CHAIN);
  }

  ssl_.reset(SSL_new(context_.get()));
  if (!ssl_ || SSL_set_fd(ssl_.get(), socket_.fd()) != 1)
    throw TransportError(TransportFailure::Error, "cannot set up TLS: " + ErrorQueueText());
  // An IP literal is matched against the certificate's addresses and is not sent as SNI. A name
  // gets SNI and a host check that refuses partial wildcards such as "x*" labels.
  if (IsIpLiteral(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_.get()), host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl_.get(), host.c_str());
    SSL_set_hostflags(ssl_.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (SSL_set1_host(ssl_.get(), host.c_str()) != 1)
      throw TransportError(TransportFailure::Error, "cannot check the certificate for host " + host);
  }
}

TlsSession::~TlsSession() = default;

// Deleters for the unique_ptr members, so a constructor that throws part-way still frees what it
// made.
void TlsSession::Free::operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
void TlsSession::Free::operator()(SSL* ssl) const { SSL_free(ssl); }

void TlsSession::WaitOrThrow(int result, const char* action) {
  // WANT_READ waits for input; WANT_WRITE waits for room.
  socket_.WaitFor(WantOrThrow(result, action) == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT);
}

int TlsSession::WantOrThrow(int result, const char* action) {
  // errno is read before SSL_get_error can change it, because the SYSCALL case is decided by it.
  const int savedErrno = errno;
  const int error = SSL_get_error(ssl_.get(), result);
  switch (error) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      return error;
    case SSL_ERROR_ZERO_RETURN:
      throw TransportError(TransportFailure::Closed, "the server closed the connection");
    case SSL_ERROR_SYSCALL: {
      // Called only to empty the queue.
      ErrorQueueText();
      // A SYSCALL result with errno 0 means the connection simply ended, so it is reported like
      // ZERO_RETURN.
      if (savedErrno == 0) throw TransportError(TransportFailure::Closed, "the server closed the connection");
      throw TransportError::FromErrno(savedErrno, std::string(action) + " failed");
    }
    default: {
      std::string text = std::string(action) + " failed";
      // A failed certificate check is reported with its reason instead of the less specific queue
      // text, which is still emptied.
      const long verify = SSL_get_verify_result(ssl_.get());
      if (verify != X509_V_OK) {
        text += ": the certificate of " + host_ + " is not trusted: " + X509_verify_cert_error_string(verify);
        ErrorQueueText();
      } else if (const std::string queue = ErrorQueueText(); !queue.empty()) {
        text += ": " + queue;
      }
      throw TransportError(TransportFailure::Error, text);
    }
  }
}

void TlsSession::Handshake() {
  SigPipeGuard guard;
  ERR_clear_error();
  for (;;) {
    const int result = SSL_connect(ssl_.get());
    if (result == 1) return;
    WaitOrThrow(result, "TLS handshake");
  }
}

void TlsSession::Write(std::string_view bytes) {
  SigPipeGuard guard;
  while (!bytes.empty()) {
    ERR_clear_error();
    std::size_t written = 0;
    const int result = SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &written);
    if (result == 1) {
      // Partial writes are enabled: of 10000 bytes, 6000 may be taken, and the next round sends
      // the remaining 4000.
      bytes.remove_prefix(written);
      continue;
    }
    WaitOrThrow(result, "sending to the server");
  }
}

std::size_t TlsSession::WriteSome(std::string_view bytes) {
  SigPipeGuard guard;
  ERR_clear_error();
  std::size_t written = 0;
  const int result = SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &written);
  if (result == 1) return written;
  // A record that wants the peer to speak first is finished by the reader's next round.
  WantOrThrow(result, "sending to the server");
  return 0;
}

std::size_t TlsSession::ReadSome(char* buffer, std::size_t size) {
  SigPipeGuard guard;
  for (;;) {
    ERR_clear_error();
    std::size_t got = 0;
    const int result = SSL_read_ex(ssl_.get(), buffer, size, &got);
    if (result == 1) return got;
    const int error = SSL_get_error(ssl_.get(), result);
    // No complete record yet: return without waiting. Any other want, such as WANT_WRITE, waits
    // and reads again.
    if (error == SSL_ERROR_WANT_READ) return 0;
    WaitOrThrow(result, "reading from the server");
  }
}

std::vector<ChannelBinding> TlsSession::ChannelBindings() const { return ChannelBindingsOf(ssl_.get()); }

bool TlsSession::HasPending() const { return SSL_has_pending(ssl_.get()) == 1; }

void TlsSession::ShutdownQuietly() {
  SigPipeGuard guard;
  // close_notify is only meaningful after a finished handshake; its result is ignored, and the
  // queue is emptied so it cannot leak into later error text.
  if (SSL_is_init_finished(ssl_.get())) SSL_shutdown(ssl_.get());
  ERR_clear_error();
}

}  // namespace stanzer::net
