// A scripted server on a free loopback port, for tests of what a client puts on the wire. It
// accepts one client and keeps all the client sends; the test tells it what to answer, when to
// stop reading, and how to end the connection.
//
// A test whose client runs elsewhere (an event loop, another process) drives the server from its
// own thread. A client that blocks while it waits for the server needs the server to act at the
// same time: such a test gives a script, which runs on a thread of its own once the server is
// made. The connection is closed when the script returns, as a server that has said its piece.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kestrum::test {

class LoopbackServer {
 public:
  using Script = std::function<void(LoopbackServer&)>;

  explicit LoopbackServer(Script script = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  unsigned short Port() const { return port_; }

  // Waits until all the client sent contains text (true), the client left, or a bound passed.
  bool WaitFor(const std::string& text);
  // Waits as WaitFor does, then takes what came since the last take: the client's next words.
  std::string TakeUntil(const std::string& text);
  // All the client sent so far.
  std::string Received();
  // Waits until the client closes its side.
  void WaitForClose();

  // Sends once a client is there; nothing when it has gone.
  void Send(const std::string& text);
  // Stops taking what the client sends, as a server that hangs does. Called before the client
  // connects, nothing of the client's is ever read.
  void StopReading();
  // Closes the connection in order.
  void Drop();
  // Aborts the connection: the client's next read fails with a reset.
  void Reset();

  // The opening of a versionless stream with the given id, from "localhost".
  static std::string Header(const std::string& id);

 private:
  void Serve();
  // Reads until the client leaves or a reset is wanted; the socket is this thread's to close.
  void ReadClient(int client);
  void AbortClient(int client);
  // Waits until received_ contains text from the offset from on; the lock is held.
  bool WaitForLocked(std::unique_lock<std::mutex>& guard, const std::string& text, std::size_t from);

  int listener_ = -1;
  unsigned short port_ = 0;

  std::mutex lock_;
  std::condition_variable changed_;
  int client_ = -1;
  bool clientGone_ = false;
  bool resetWanted_ = false;
  bool stopReading_ = false;
  bool closing_ = false;  // the server is going: every wait ends
  std::string received_;
  std::size_t taken_ = 0;  // what TakeUntil has handed out

  // Held while sending, so that a reset never closes the socket under a send.
  std::mutex sendLock_;

  std::thread reader_;
  std::thread script_;
};

// A port on 127.0.0.1 that nothing listens on: bound and closed again.
unsigned short UnusedLoopbackPort();

}  // namespace kestrum::test
