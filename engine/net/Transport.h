#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ChannelBinding.h"
#include "ConnectOptions.h"
#include "Deadline.h"
#include "EventFd.h"
#include "SendQueue.h"
#include "SrvLookup.h"
#include "StreamHeader.h"
#include "TransportError.h"

namespace stanzer::net {

class Socket;
class TlsSession;

// One client connection to a Jabber server, for one reader thread and any number of writers:
//   reader:  Connect, Send(stream header), ReadStreamHeader, ReadLoop(handler)
//   writers: Send, from any thread, once the connection is up; it never waits
//   anyone:  Close or CloseAfterSending, from any thread, at any time; every wait ends promptly
// Text a writer sends is written at once as far as the socket takes it; the rest waits in a
// bounded queue that the reader thread writes out while it waits for the server.
// Failures are TransportError. After Close the waits end with Cancelled (Connect,
// ReadStreamHeader, Send) or ReadLoop returns. A Transport connects once; make a new one to
// connect again. Keep it alive (shared_ptr) until the reader thread has left it.
class Transport {
 public:
  using ChunkHandler = std::function<void(std::string chunk)>;

  Transport();
  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Resolves, connects (through the proxy when set), and does the TLS handshake when set.
  // After a failure it may be called again, for the next server.
  void Connect(const ConnectOptions& options);
  // The SRV records of name (reader thread, before Connect); Close ends the wait.
  std::vector<SrvRecord> LookupSrv(const std::string& name, const std::string& dnsServer, std::int32_t timeoutMs);

  // Writes what the socket takes now and queues the rest for the reader thread. Throws when the
  // queue would grow past its bound (nothing is sent then), or when writing fails.
  void Send(std::string_view bytes);

  // Phase one: reads until the server's stream start tag is complete. The connection closing
  // first is an error (Closed); so is text that cannot open a stream.
  StreamOpening ReadStreamHeader();
  // Reader thread, before ReadLoop: waits for the next received text, at most one phase.
  std::string ReadChunk(const std::string& what);
  // Reader thread, before ReadLoop: STARTTLS, the open socket turned into a TLS session with
  // the same checks as at Connect. Nothing must be queued or in flight.
  void StartTls(const TlsSettings& settings, const std::string& serverName);

  // Phase two: hands every received chunk to handler, on this thread, outside the lock, and
  // writes queued text. Blocks in poll() while nothing arrives and nothing can be written;
  // returns when Close is called, or once the queue is written after CloseAfterSending; throws on
  // a failure, TimedOut among them when queued text has not been taken for the send time-out.
  void ReadLoop(const ChunkHandler& handler);

  // Ends every wait at once and shuts the socket down (TLS close_notify first when possible).
  void Close();
  // Lets ReadLoop write what is queued and then return: it gives up when the server has taken
  // nothing for stallLimitMs, or after totalLimitMs (0: no such limit). Closes at once when
  // nothing is queued. Call Close once the reader has left the loop.
  void CloseAfterSending(std::int32_t stallLimitMs, std::int32_t totalLimitMs);
  bool IsClosed() const { return closed_; }

  // What a SCRAM login can bind to: empty without TLS.
  std::vector<ChannelBinding> ChannelBindings() const;

  // The local address of the socket in numeric form; empty when not connected.
  std::string LocalAddress() const;

 private:
  // One round of the reader, under the lock: writes what it can of the queue (wantWrite: some
  // is left that the socket has no room for), then reads what is available (empty: nothing).
  std::string Exchange(bool& wantWrite);
  // Writes queued text until done or the socket is full (true then); under the lock.
  bool Flush();
  // Blocks until the socket is readable (or writable, when wantWrite), Close is called, a writer
  // asks for another look, or a deadline passes: phase's, the send time-out's, the drain's.
  void Wait(bool wantWrite, const Deadline& phase);
  [[noreturn]] void Rethrow(const TransportError& error) const;
  class ReaderSlot;

  mutable std::mutex lock_;
  EventFd stop_;
  EventFd recheck_;
  std::atomic<bool> closed_{false};
  std::atomic<bool> reading_{false};
  bool open_ = false;
  bool connecting_ = false;
  bool broken_ = false;
  // A read that failed after taking some text: the text is handed on first, the failure
  // ends the next round.
  std::optional<TransportError> readFailure_;
  std::int32_t phaseTimeoutMs_ = 0;
  std::int32_t sendTimeoutMs_ = 0;
  // Guarded by lock_: the queue, the batch being written and the last time the peer took any.
  SendQueue queue_{ConnectOptions{}.maxSendQueue};
  std::string batch_;
  std::size_t batchWritten_ = 0;
  Deadline::Clock::time_point lastTaken_;
  std::atomic<bool> draining_{false};
  // Set before draining_.
  std::atomic<std::int32_t> drainStallMs_{0};
  Deadline drainEnd_;
  std::unique_ptr<Socket> socket_;
  std::unique_ptr<TlsSession> tls_;
  // The reader's own: the last read of the plain socket came back short, so the socket held
  // nothing more then. The next round waits in poll() before it reads again, rather than
  // reading once more only to hear that there is nothing (two system calls for every stanza
  // when they arrive one by one).
  bool socketDrained_ = false;
};

}  // namespace stanzer::net
