#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace stanzer::net {

// A point in time a wait must not pass, with what is being waited for, so that the error says
// which step of the connection went silent. A default Deadline never expires.
class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  Deadline() = default;
  // Expires ms milliseconds from now; ms <= 0 gives one that never expires.
  static Deadline In(std::int32_t ms, std::string what);

  bool IsSet() const { return set_; }
  bool Expired() const { return set_ && Clock::now() >= at_; }
  // The poll() time-out up to the deadline: -1 when there is none, else the milliseconds left,
  // rounded up so that a poll never wakes just before it.
  int PollTimeout() const;
  // The poll() time-out of the earlier of two deadlines.
  static int Earlier(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }
  // TransportError TimedOut: "timed out waiting for <what>".
  [[noreturn]] void Throw() const;
  void ThrowIfExpired() const {
    if (Expired()) Throw();
  }

 private:
  bool set_ = false;
  Clock::time_point at_;
  std::string what_;
};

}  // namespace stanzer::net
