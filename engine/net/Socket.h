#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ByteStream.h"
#include "Deadline.h"

namespace stanzer::net {

// A non-blocking TCP socket whose every wait also ends when stopFd becomes readable
// (TransportError Cancelled), so a connection can always be abandoned promptly.
class Socket final : public ByteStream {
 public:
  explicit Socket(int stopFd) : stopFd_(stopFd) {}
  ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Resolves host and tries its addresses in turn; Nagle's algorithm is off and TCP keep-alive
  // on for the result.
  void Connect(const std::string& host, std::uint16_t port);

  // Every wait after this ends with TimedOut once deadline passes; a default Deadline lifts it.
  void SetDeadline(Deadline deadline) { deadline_ = std::move(deadline); }

  // Waits until the socket is ready for events (POLLIN/POLLOUT).
  void WaitFor(short events) const;
  // Reads what is there without waiting: 0 when nothing is; throws when the peer has closed.
  std::size_t ReadSome(char* buffer, std::size_t size);

  // Writes what the socket takes now, without waiting: the number of bytes taken, 0 when none.
  std::size_t WriteSome(std::string_view bytes);
  void Write(std::string_view bytes) override;
  void ReadExact(char* buffer, std::size_t size) override;

  // Ends both directions; the descriptor stays allocated until destruction, so a thread still
  // polling it cannot meet a reused number.
  void Shutdown();

  int fd() const { return fd_; }
  int stopFd() const { return stopFd_; }
  std::string LocalAddress() const;

 private:
  bool TryConnect(const sockaddr* address, socklen_t length, int& error);

  int fd_ = -1;
  int stopFd_;
  Deadline deadline_;
};

}  // namespace stanzer::net
