/*
 * Builds deadlines from millisecond budgets and turns them into poll() time-outs, or into a
 * TimedOut error that names the step being waited on.
 */
#include "Deadline.h"

#include <algorithm>
#include <climits>

#include "TransportError.h"

namespace stanzer::net {

Deadline Deadline::In(std::int32_t ms, std::string what) {
  Deadline deadline;
  if (ms <= 0) return deadline;
  deadline.set_ = true;
  deadline.at_ = Clock::now() + std::chrono::milliseconds(ms);
  deadline.what_ = std::move(what);
  return deadline;
}

int Deadline::PollTimeout() const {
  if (!set_) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - Clock::now()).count();
  // Clamping at 0 makes a passed deadline poll without waiting, and INT_MAX keeps the value within
  // poll's int argument.
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

void Deadline::Throw() const { throw TransportError(TransportFailure::TimedOut, "timed out waiting for " + what_); }

}  // namespace stanzer::net
