#pragma once

namespace stanzer::net {

// A Linux eventfd that poll() sees as readable once signalled, until drained.
class EventFd {
 public:
  EventFd();
  ~EventFd();
  EventFd(const EventFd&) = delete;
  EventFd& operator=(const EventFd&) = delete;

  int fd() const { return fd_; }
  void Signal();
  void Drain();

 private:
  int fd_;
};

}  // namespace stanzer::net
