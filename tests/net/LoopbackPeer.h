#pragma once

#include <functional>
#include <string>
#include <thread>

// A one-connection TCP server on 127.0.0.1 whose behaviour a test scripts: it accepts one
// client and runs script(fd) on its own thread.
class LoopbackPeer {
 public:
  explicit LoopbackPeer(std::function<void(int fd)> script);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  unsigned short port() const { return port_; }
  // Waits for the script to finish.
  void Join();

  // Helpers for scripts.
  static void SendText(int fd, const std::string& text);
  // Reads until text has arrived or the connection ends; returns all that was read.
  static std::string ReadUntil(int fd, const std::string& text);
  // Waits until the client closes its side.
  static void WaitForClose(int fd);
  // Closes with a reset instead of an orderly close.
  static void Reset(int fd);

 private:
  int listener_ = -1;
  unsigned short port_ = 0;
  std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on.
unsigned short UnusedPort();
