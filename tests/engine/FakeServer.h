// A scripted Jabber server on loopback for the connection tests: accepts one client, records
// what it sends, and sends or closes when the test says so.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace enginetest {

class FakeServer {
 public:
  FakeServer();
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int Port() const { return port_; }
  // Waits until the received text contains text (true), the client closed, or a limit passed.
  bool WaitFor(const std::string& text);
  std::string Received();
  void Send(const std::string& text);
  // Closes the client's connection.
  void Drop();
  // Aborts the client's connection: the client's next read fails with a reset.
  void Reset();
  // Stops taking what the client sends, as a server that hangs does.
  void StopReading();
  // The standard opening with the given id.
  static std::string Header(const std::string& id);

 private:
  void Serve();

  int listener_ = -1;
  int port_ = 0;
  int client_ = -1;
  bool clientGone_ = false;
  bool resetWanted_ = false;
  bool stopReading_ = false;
  std::mutex lock_;
  std::condition_variable changed_;
  std::string received_;
  std::thread thread_;
};

}  // namespace enginetest
