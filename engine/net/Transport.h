#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "ConnectOptions.h"
#include "EventFd.h"
#include "StreamHeader.h"
#include "TransportError.h"

namespace stanzer::net {

class Socket;
class TlsSession;

// One client connection to a Jabber server, for one reader thread and any number of writers:
//   reader:  Connect, Send(stream header), ReadStreamHeader, ReadLoop(handler)
//   writers: Send, from any thread, once the connection is up
//   anyone:  Close, from any thread, at any time; every wait ends promptly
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
  void Connect(const ConnectOptions& options);

  // Writes all bytes under the socket lock.
  void Send(std::string_view bytes);

  // Phase one: reads until the server's stream start tag is complete. The connection closing
  // first is an error (Closed); so is text that cannot open a stream.
  StreamOpening ReadStreamHeader();

  // Phase two: hands every received chunk to handler, on this thread, outside the lock. Blocks in
  // poll() while nothing arrives; returns when Close is called; throws on a failure.
  void ReadLoop(const ChunkHandler& handler);

  // Ends every wait at once and shuts the socket down (TLS close_notify first when possible).
  void Close();
  bool IsClosed() const { return closed_; }

  // The local address of the socket in numeric form; empty when not connected.
  std::string LocalAddress() const;

 private:
  // Reads what is available now, under the lock; empty when nothing is.
  std::string ReadAvailable();
  // Blocks until the socket is readable, Close is called, or a writer asks for another look.
  void WaitReadable();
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
  std::unique_ptr<Socket> socket_;
  std::unique_ptr<TlsSession> tls_;
};

}  // namespace stanzer::net
