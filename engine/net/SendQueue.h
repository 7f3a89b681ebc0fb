#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace stanzer::net {

// Text waiting for the socket, in the order it was sent, bounded in size. Not locked itself:
// the transport uses it under its socket lock.
class SendQueue {
 public:
  explicit SendQueue(std::size_t limit) : limit_(limit) {}

  // Appends bytes; throws TransportError (Error) when the queue would then hold more than the
  // limit, and nothing is queued then.
  void Push(std::string_view bytes);
  // Moves up to max bytes from the front into a batch of their own.
  std::string Take(std::size_t max);
  // Bytes of taken batches that have been written; only these stop counting against the limit.
  void Written(std::size_t count) { held_ -= count; }
  // Nothing queued and nothing taken that is still unwritten.
  bool Empty() const { return held_ == 0; }
  std::size_t Held() const { return held_; }

 private:
  std::size_t limit_;
  std::size_t held_ = 0;
  std::deque<std::string> pieces_;
  std::size_t frontOffset_ = 0;  // of the first piece, already taken
};

}  // namespace stanzer::net
