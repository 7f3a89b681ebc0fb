#include "KeepAlive.h"

namespace stanzer {

KeepAlive::KeepAlive(Actions actions) : actions_(std::move(actions)) {
  idle_.setSingleShot(true);
  answer_.setSingleShot(true);
  QObject::connect(&idle_, &QTimer::timeout, [this] { IdleCheck(); });
  QObject::connect(&answer_, &QTimer::timeout, [this] {
    Stop();
    actions_.lost();
  });
}

void KeepAlive::Start(int intervalMs, int timeoutMs) {
  intervalMs_ = intervalMs;
  answer_.setInterval(timeoutMs);
  answer_.stop();
  sinceTraffic_.start();
  idle_.start(intervalMs_);
}

void KeepAlive::Stop() {
  idle_.stop();
  answer_.stop();
}

void KeepAlive::Answered() {
  answer_.stop();
  // The interval counts again from the answer, which was traffic too.
  sinceTraffic_.start();
  if (!idle_.isActive()) idle_.start(intervalMs_);
}

void KeepAlive::IdleCheck() {
  const auto quiet = sinceTraffic_.elapsed();
  if (quiet < intervalMs_) {
    idle_.start(static_cast<int>(intervalMs_ - quiet));
    return;
  }
  // Armed before sending: a send that fails at once ends the connection, and this with it.
  answer_.start();
  actions_.sendPing();
}

}  // namespace stanzer
