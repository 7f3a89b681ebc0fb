#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ChannelBinding.h"
#include "ConnectOptions.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace stanzer::net {

class Socket;

// OpenSSL client session over a connected Socket. The server's chain is checked against the
// system's trust store (plus the optional extra CA file) and its name against host.
class TlsSession {
 public:
  TlsSession(Socket& socket, const TlsSettings& settings, const std::string& host);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  // Waits (cancellably) until the handshake is done; a failed check throws with its reason.
  void Handshake();
  // Encrypts and writes what the socket takes now, without waiting: the number of bytes taken,
  // 0 when none. After 0, call again with the same bytes at the front (more may follow them).
  std::size_t WriteSome(std::string_view bytes);
  void Write(std::string_view bytes);
  // Decrypted bytes that are there now, without waiting: 0 when none; throws when closed.
  std::size_t ReadSome(char* buffer, std::size_t size);
  // Decrypted bytes already inside OpenSSL, which poll() on the socket cannot see.
  bool HasPending() const;
  // What a SCRAM login can bind to, once the handshake is done.
  std::vector<ChannelBinding> ChannelBindings() const;
  // Sends close_notify when it can without waiting; errors are of no interest by then.
  void ShutdownQuietly();

 private:
  // Turns the result of an SSL call into: retry after waiting, or a thrown error.
  void WaitOrThrow(int result, const char* action);
  // The same without waiting: the SSL_ERROR_WANT_* code to retry on, or a thrown error.
  int WantOrThrow(int result, const char* action);

  struct Free {
    void operator()(SSL_CTX* context) const;
    void operator()(SSL* ssl) const;
  };

  Socket& socket_;
  std::string host_;
  // Owned through unique_ptr so that a constructor that throws half-way frees them.
  std::unique_ptr<SSL_CTX, Free> context_;
  std::unique_ptr<SSL, Free> ssl_;
};

}  // namespace stanzer::net
