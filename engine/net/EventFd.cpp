#include "EventFd.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "TransportError.h"

namespace stanzer::net {

EventFd::EventFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw TransportError::FromErrno(errno, "cannot create an event descriptor");
}

EventFd::~EventFd() { ::close(fd_); }

void EventFd::Signal() {
  const std::uint64_t one = 1;
  // Only fails when the counter would overflow, and then it is readable anyway.
  [[maybe_unused]] auto written = ::write(fd_, &one, sizeof one);
}

void EventFd::Drain() {
  std::uint64_t value = 0;
  [[maybe_unused]] auto got = ::read(fd_, &value, sizeof value);
}

}  // namespace stanzer::net
