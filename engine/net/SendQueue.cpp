/*
 * Queues outgoing text as a deque of pieces. Take copies batches out across piece boundaries, and
 * Written later releases their bytes from held_. Taken but unwritten data therefore still counts
 * toward the limit.
 */
#include "SendQueue.h"

#include <algorithm>

#include "TransportError.h"

namespace stanzer::net {

void SendQueue::Push(std::string_view bytes) {
  // min keeps the subtraction from wrapping. With limit 100 and 70 bytes held, pushing 40 throws,
  // since only 30 bytes are free.
  if (bytes.size() > limit_ - std::min(held_, limit_))
    throw TransportError(TransportFailure::Error,
                         "cannot send " + std::to_string(bytes.size()) + " bytes: " + std::to_string(held_) +
                             " bytes already wait for the server to take them (limit " + std::to_string(limit_) + ")");
  if (bytes.empty()) return;
  pieces_.emplace_back(bytes);
  held_ += bytes.size();
}

std::string SendQueue::Take(std::size_t max) {
  std::string batch;
  while (!pieces_.empty() && batch.size() < max) {
    const std::string& front = pieces_.front();
    // Pieces "abc" and "de" with Take(4) return "abcd" and leave frontOffset_ at 1 inside "de".
    const std::size_t count = std::min(front.size() - frontOffset_, max - batch.size());
    batch.append(front, frontOffset_, count);
    frontOffset_ += count;
    if (frontOffset_ == front.size()) {
      pieces_.pop_front();
      frontOffset_ = 0;
    }
  }
  return batch;
}

}  // namespace stanzer::net
